// Every text that OnGLError carries, one row of one table each, marked as a failure (the work
// that reported it gives up: no context, no frame) or a notice (the work goes on with the
// fall-back the text names). %1, %2 ... in a row stand for the values the report hands over.
#ifndef DREVIK_CONTROL_REPORTS_H
#define DREVIK_CONTROL_REPORTS_H

#include <initializer_list>

#include "Drevik.h"

// The reports by name, each the public TGLReportId of its row: ReportId::LoadFailed is
// griLoadFailed.
#define DVK_REPORT_ALIAS(name) name = gri##name,
enum class ReportId { DVK_REPORTS(DVK_REPORT_ALIAS) Count };
#undef DVK_REPORT_ALIAS

struct ReportRow {
  ReportId Id;
  TGLReportKind Kind;  // grFailure or grNotice
  const char* Text;
};

// The row of a report.
const ReportRow& RowOf(ReportId Id);
// The row's text with %1 ... %9 replaced by Args, in order.
AnsiString ReportText(ReportId Id, std::initializer_list<AnsiString> Args = {});

// Where a report goes: the control hands it to OnGLError; the creation's tests collect it.
class ReportSink {
 public:
  // Hands on one report; false when its receiver went away meanwhile (a handler deleted the
  // control), and the work that reported touches nothing of it any more.
  virtual bool Report(ReportId Id, std::initializer_list<AnsiString> Args = {}) = 0;

 protected:
  ~ReportSink() = default;
};

#endif  // DREVIK_CONTROL_REPORTS_H
