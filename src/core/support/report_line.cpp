#include "core/support/report_line.h"

namespace zemtal {

ReportLine::ReportLine(const QString &text)
    : _console(text)
    , _log(text) {}

ReportLine &ReportLine::append(const QString &text) {
    _console += text;
    _log += text;
    return *this;
}

ReportLine &ReportLine::appendCustomerName(const QString &name) {
    _console += name;
    return *this;
}

} // namespace zemtal
