#pragma once

#include <QString>

namespace zemtal::sim {

// One line on standard output, flushed at once (the console may be a pipe or a file).
void consoleLine(const QString &line);

} // namespace zemtal::sim
