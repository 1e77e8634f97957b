// Read by moc before each source: with a Qt header first, moc skips the C++20 standard
// headers (<concepts>, pulled in by QCoro) that it cannot parse when a standard header
// comes first in a file.
#include <QtCore/qglobal.h>
