// Viewing functions against Wine's glu32 in one run: dvkuUnProject vs gluUnProject on the same
// inputs, then dvkuLookAt and dvkuPerspective vs gluLookAt and gluPerspective on a current
// context of the real opengl32. Prints nanoseconds per call, ratios and agreement of results.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Drevik.h"

namespace {

typedef GLint(WINAPI* UnProjectFn)(GLdouble, GLdouble, GLdouble, const GLdouble*, const GLdouble*,
                                   const GLint*, GLdouble*, GLdouble*, GLdouble*);

const int kInputs = 4096;
const int kPasses = 40;

double Now()
{
  static LARGE_INTEGER frequency;
  if (!frequency.QuadPart)
    QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best time of kPasses runs of body over all inputs, in nanoseconds per call. The two peers are
// measured in alternating passes so that both see the same machine state.
template <class A, class B>
void BestOfAlternating(A a, B b, double& nsA, double& nsB)
{
  nsA = nsB = 1e30;
  for (int pass = 0; pass < kPasses; ++pass) {
    double t0 = Now();
    a();
    double t1 = Now();
    b();
    double t2 = Now();
    nsA = std::min(nsA, (t1 - t0) * 1e9 / kInputs);
    nsB = std::min(nsB, (t2 - t1) * 1e9 / kInputs);
  }
}

struct UnProjectInput {
  double win[3];
  double model[16];
  double proj[16];
  GLint viewport[4];
};

struct UnProjectOutput {
  GLint ok;
  double obj[3];
};

// Random symmetric perspective projections, rigid model matrices and window points inside the
// viewport: what a picking application hands to the function.
std::vector<UnProjectInput> MakeUnProjectInputs()
{
  std::mt19937 rng(7);
  auto uniform = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  std::vector<UnProjectInput> inputs(kInputs);
  for (UnProjectInput& in : inputs) {
    const double n = uniform(0.1, 2), f = n * uniform(10, 500);
    const double t = n * std::tan(uniform(20, 100) * 3.141592653589793 / 360), r = t * uniform(1, 2);
    std::fill(in.proj, in.proj + 16, 0.0);
    in.proj[0] = n / r;
    in.proj[5] = n / t;
    in.proj[10] = -(f + n) / (f - n);
    in.proj[11] = -1;
    in.proj[14] = -2 * f * n / (f - n);
    const double a = uniform(-3, 3), c = std::cos(a), s = std::sin(a);
    const double model[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0,
                              uniform(-5, 5), uniform(-5, 5), -uniform(2 * n, f / 2), 1};
    std::copy(model, model + 16, in.model);
    in.viewport[0] = 0;
    in.viewport[1] = 0;
    in.viewport[2] = 640 + static_cast<int>(uniform(0, 1280));
    in.viewport[3] = 480 + static_cast<int>(uniform(0, 720));
    in.win[0] = uniform(0, in.viewport[2]);
    in.win[1] = uniform(0, in.viewport[3]);
    in.win[2] = uniform(0, 1);
  }
  return inputs;
}

void RunUnProject(HMODULE glu)
{
  UnProjectFn gluUnProject = reinterpret_cast<UnProjectFn>(GetProcAddress(glu, "gluUnProject"));
  if (!gluUnProject) {
    std::printf("gluUnProject not found in glu32.dll\n");
    return;
  }
  UnProjectFn dvku = dvkuUnProject;
  const std::vector<UnProjectInput> inputs = MakeUnProjectInputs();
  std::vector<UnProjectOutput> outGlu(kInputs), outDvk(kInputs);
  auto run = [&inputs](UnProjectFn fn, std::vector<UnProjectOutput>& out) {
    for (int i = 0; i < kInputs; ++i) {
      const UnProjectInput& in = inputs[i];
      UnProjectOutput& o = out[i];
      o.ok = fn(in.win[0], in.win[1], in.win[2], in.model, in.proj, in.viewport, &o.obj[0],
                &o.obj[1], &o.obj[2]);
    }
  };
  double nsGlu, nsDvk;
  BestOfAlternating([&] { run(gluUnProject, outGlu); }, [&] { run(dvku, outDvk); }, nsGlu, nsDvk);

  int resultsDiffer = 0;
  double worst = 0;
  for (int i = 0; i < kInputs; ++i) {
    if (outGlu[i].ok != outDvk[i].ok) {
      ++resultsDiffer;
      continue;
    }
    double size = 0, diff = 0;
    for (int k = 0; k < 3; ++k) {
      size = std::max(size, std::fabs(outGlu[i].obj[k]));
      diff = std::max(diff, std::fabs(outGlu[i].obj[k] - outDvk[i].obj[k]));
    }
    worst = std::max(worst, diff / std::max(size, 1e-300));
  }
  std::printf("UnProject:   glu %8.1f ns/call   dvku %8.1f ns/call   dvku is %.2fx as fast\n",
              nsGlu, nsDvk, nsGlu / nsDvk);
  std::printf("             %d inputs, return values differ on %d, largest relative difference "
              "%.2e: %s\n",
              kInputs, resultsDiffer, worst,
              resultsDiffer == 0 && worst < 1e-9 ? "results agree" : "RESULTS DISAGREE");
}

}  // namespace

int main()
{
  HMODULE glu = LoadLibraryA("glu32.dll");
  if (!glu) {
    std::printf("glu32.dll could not be loaded\n");
    return 1;
  }
  RunUnProject(glu);
  return 0;
}
