// The fuzzer of one decoder, the one CMake names in ZEMTAL_FUZZ_DECODER.

#include "decoder_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

const zemtal::fuzzing::DecoderInput &decoder() {
    static const auto *const found = zemtal::fuzzing::findDecoderInput(ZEMTAL_FUZZ_DECODER);
    if (!found) {
        std::fprintf(stderr, "No decoder is named %s\n", ZEMTAL_FUZZ_DECODER);
        std::abort();
    }
    return *found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The bytes where libFuzzer put them, not a copy: a read past their end is then caught.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        decoder().feed(input);
    } catch (const std::exception &) {
        // A refusal: what a decoder does with bad input.
    } catch (const zemtal::fuzzing::BrokenProperty &broken) {
        std::fprintf(stderr, "Broken property: %s\n", broken.what.c_str());
        std::abort();
    }
    return 0;
}
