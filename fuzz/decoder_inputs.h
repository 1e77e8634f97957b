#pragma once

// The decoders of what comes from outside the program (the validator's files and answers, and
// the sync journal that anyone may edit), each fed one input the way the program feeds it.

#include <QByteArray>

#include <span>
#include <string>
#include <string_view>

namespace zemtal::fuzzing {

// A property that must hold whatever the input was, broken. Deliberately no std::exception:
// those are the decoders' refusals of bad input, and whoever catches them must not catch this.
struct BrokenProperty {
    std::string what;
};

struct DecoderInput {
    // Its corpus folder, tests/fuzz_corpus/<name>, and its fuzzer, fuzz_<name>.
    const char *name;
    // Returns, throws a std::exception where the decoder refuses the input, or throws
    // BrokenProperty. Anything else (a crash, another exception) is a fault too.
    void (*feed)(const QByteArray &input);
};

// Every decoder of outside input.
std::span<const DecoderInput> decoderInputs();
// The one of that name, or null.
const DecoderInput *findDecoderInput(std::string_view name);

} // namespace zemtal::fuzzing
