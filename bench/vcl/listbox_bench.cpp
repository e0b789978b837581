// Filling a list box: a shown TListBox whose window is made for its items (the control's fill of a
// new window, and a RecreateWnd), against the system's LISTBOX on a shown window of its own filled
// the usual bulk way: WM_SETREDRAW off, LB_ADDSTRING for each item, WM_SETREDRAW on and one
// redraw. Rounds rotate between the peers after a warm-up; each round times one fill of each and
// processes the messages after it. Ratios are control time over system time, and system over
// system (A/A), medians of the rounds with their spread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"
#include "bench_stats.h"
#include "vcl.h"

namespace {

const int kWarmUpRounds = 1, kRounds = 7;

std::vector<AnsiString> Texts(int count) {
  std::vector<AnsiString> texts;
  for (int i = 0; i < count; ++i) texts.push_back("Item " + IntToStr(i));
  return texts;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The system's list box on a shown window, filled in bulk; the window goes after the timing.
double SystemFill(HWND host, const std::vector<AnsiString>& texts) {
  const double t0 = Now();
  HWND box = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                             0, 0, 300, 400, host, nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(box, WM_SETREDRAW, FALSE, 0);
  for (const AnsiString& s : texts) SendMessageA(box, LB_ADDSTRING, 0, LPARAM(s.c_str()));
  SendMessageA(box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(box, nullptr, TRUE);
  UpdateWindow(box);
  const double t = Now() - t0;
  DestroyWindow(box);
  return t;
}

// A TListBox holding the items gets its window under a shown form: the control's fill.
double ControlFill(TForm* form, TListBox* box) {
  const double t0 = Now();
  box->SetParent(form);
  UpdateWindow(box->Handle());
  const double t = Now() - t0;
  box->SetParent(nullptr);
  return t;
}

// The same control's window made again, items and all.
double ControlRecreate(TListBox* box) {
  const double t0 = Now();
  box->RecreateWnd();
  UpdateWindow(box->Handle());
  return Now() - t0;
}

struct Row {
  const char* Name;
  double ControlMs, SystemMs;
  Spread Ratio, AA;
};

template <class ControlRun>
Row Measure(const char* name, HWND host, const std::vector<AnsiString>& texts, ControlRun run) {
  std::vector<double> control, system, system2;
  for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
    double c = 0, s = 0, s2 = 0;
    // Three peers in turn, starting one further each round.
    for (int k = 0; k < 3; ++k) {
      switch ((round + k) % 3) {
        case 0:
          c = run();
          break;
        case 1:
          s = SystemFill(host, texts);
          break;
        default:
          s2 = SystemFill(host, texts);
          break;
      }
      Pump();
    }
    if (round < kWarmUpRounds) continue;
    control.push_back(c);
    system.push_back(s);
    system2.push_back(s2);
  }
  std::vector<double> ratio, aa;
  for (int r = 0; r < kRounds; ++r) {
    ratio.push_back(control[r] / system[r]);
    aa.push_back(system[r] / system2[r]);
  }
  return {name, 1000 * Median(control), 1000 * Median(system), SpreadOf(ratio), SpreadOf(aa)};
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::vector<AnsiString> texts = Texts(count);

  TForm form(nullptr);
  form.SetBounds(0, 0, 640, 480);
  form.Show();
  Pump();
  HWND host = form.Handle();

  auto* fresh = new TListBox(&form);
  fresh->SetBounds(320, 0, 300, 400);
  fresh->Items()->BeginUpdate();
  for (const AnsiString& s : texts) fresh->Items()->Add(s);
  fresh->Items()->EndUpdate();
  Row rows[2];
  rows[0] = Measure("a new window", host, texts, [&] { return ControlFill(&form, fresh); });
  fresh->SetParent(&form);
  rows[1] = Measure("RecreateWnd", host, texts, [&] { return ControlRecreate(fresh); });

  std::printf(
      "%d items into a shown list box, Wine's LISTBOX; %d rounds after %d of warm-up, each peer in "
      "turn; ratios are medians of the rounds [min-max]\n",
      count, kRounds, kWarmUpRounds);
  std::printf("%-14s %12s %12s %24s %24s\n", "TListBox", "control ms", "system ms",
              "control/system", "system/system (A/A)");
  for (const Row& r : rows)
    std::printf("%-14s %12.1f %12.1f %8.3f [%.3f-%.3f] %8.3f [%.3f-%.3f]\n", r.Name, r.ControlMs,
                r.SystemMs, r.Ratio.Median, r.Ratio.Min, r.Ratio.Max, r.AA.Median, r.AA.Min,
                r.AA.Max);
  return 0;
}
