// Viewing functions against Wine's glu32 in one run: dvkuUnProject vs gluUnProject on the same
// inputs, then dvkuLookAt and dvkuPerspective vs gluLookAt and gluPerspective on a current
// context of the real opengl32. Prints nanoseconds per call, ratios, agreement of results and,
// for the unprojection, each peer's error against a long double solve.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "Drevik.h"
#include "driver/driver.h"
#include "gl_window.h"

namespace {

typedef void(WINAPI* LookAtFn)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                               GLdouble, GLdouble, GLdouble);
typedef void(WINAPI* PerspectiveFn)(GLdouble, GLdouble, GLdouble, GLdouble);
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

// The object point of an input computed in long double (64-bit significand): the product, a
// solve of A o = n with partial pivoting, and the division by o3. Close enough to exact to
// measure the rounding of either peer against it.
bool ReferenceUnProject(const UnProjectInput& in, long double obj[3])
{
  typedef long double Real;
  Real a[4][5];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      Real s = 0;
      for (int k = 0; k < 4; ++k)
        s += static_cast<Real>(in.proj[k * 4 + r]) * in.model[c * 4 + k];
      a[r][c] = s;
    }
  }
  a[0][4] = (static_cast<Real>(in.win[0]) - in.viewport[0]) * 2 / in.viewport[2] - 1;
  a[1][4] = (static_cast<Real>(in.win[1]) - in.viewport[1]) * 2 / in.viewport[3] - 1;
  a[2][4] = static_cast<Real>(in.win[2]) * 2 - 1;
  a[3][4] = 1;
  for (int c = 0; c < 4; ++c) {
    int best = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[best][c]))
        best = r;
    if (a[best][c] == 0)
      return false;
    for (int k = 0; k < 5; ++k)
      std::swap(a[c][k], a[best][k]);
    for (int r = c + 1; r < 4; ++r) {
      const Real m = a[r][c] / a[c][c];
      for (int k = c; k < 5; ++k)
        a[r][k] -= m * a[c][k];
    }
  }
  Real o[4];
  for (int r = 3; r >= 0; --r) {
    Real s = a[r][4];
    for (int k = r + 1; k < 4; ++k)
      s -= a[r][k] * o[k];
    o[r] = s / a[r][r];
  }
  if (o[3] == 0)
    return false;
  for (int k = 0; k < 3; ++k)
    obj[k] = o[k] / o[3];
  return true;
}

// Largest error of a peer's object point relative to the reference point's largest coordinate.
double ErrorAgainst(const long double ref[3], const double obj[3])
{
  long double size = 0, diff = 0;
  for (int k = 0; k < 3; ++k) {
    size = std::max(size, std::fabs(ref[k]));
    diff = std::max(diff, std::fabs(ref[k] - obj[k]));
  }
  return static_cast<double>(diff / std::max(size, 1e-300L));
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

  // Accuracy of each against the long double reference, on the inputs both unproject.
  double worstGlu = 0, worstDvk = 0, sumGlu = 0, sumDvk = 0;
  int compared = 0;
  for (int i = 0; i < kInputs; ++i) {
    long double ref[3];
    if (!outGlu[i].ok || !outDvk[i].ok || !ReferenceUnProject(inputs[i], ref))
      continue;
    const double eGlu = ErrorAgainst(ref, outGlu[i].obj), eDvk = ErrorAgainst(ref, outDvk[i].obj);
    worstGlu = std::max(worstGlu, eGlu);
    worstDvk = std::max(worstDvk, eDvk);
    sumGlu += eGlu;
    sumDvk += eDvk;
    ++compared;
  }
  const double eps = 2.220446049250313e-16;  // one rounding of a double near 1
  std::printf("             error against a long double solve, in roundings, on %d inputs:\n"
              "             glu worst %.1f mean %.2f   dvku worst %.1f mean %.2f\n",
              compared, worstGlu / eps, sumGlu / compared / eps, worstDvk / eps,
              sumDvk / compared / eps);
  std::printf("             %d inputs, return values differ on %d, largest relative difference "
              "%.2e: %s\n",
              kInputs, resultsDiffer, worst,
              resultsDiffer == 0 && worst < 1e-9 ? "results agree" : "RESULTS DISAGREE");
}

const GLenum kModelView = 0x1700;        // GL_MODELVIEW
const GLenum kModelViewMatrix = 0x0BA6;  // GL_MODELVIEW_MATRIX

// The driver's model-view matrix after loading the identity and running call.
template <class Call>
void MatrixAfter(Call call, double m[16])
{
  dvkLoadIdentity();
  call();
  dvkGetDoublev(kModelViewMatrix, m);
}

// Largest difference of two matrices relative to their largest element.
double RelativeDifference(const double* a, const double* b)
{
  double size = 0, diff = 0;
  for (int i = 0; i < 16; ++i) {
    size = std::max(size, std::fabs(a[i]));
    diff = std::max(diff, std::fabs(a[i] - b[i]));
  }
  return diff / std::max(size, 1e-300);
}

// Times the two peers over the inputs (each call after a glLoadIdentity, so that the current
// matrix stays finite) and the glLoadIdentity alone, then compares the matrices they leave.
// The driver keeps its matrices in single precision, so agreement is to float rounding.
template <class Input, class Glu, class Dvk>
void RunCamera(const char* label, const std::vector<Input>& inputs, Glu glu, Dvk dvk)
{
  auto loop = [&inputs](auto fn) {
    return [&inputs, fn] {
      for (const Input& in : inputs) {
        dvkLoadIdentity();
        fn(in);
      }
    };
  };
  double nsGlu, nsDvk, nsBase, unused;
  BestOfAlternating(loop(glu), loop(dvk), nsGlu, nsDvk);
  BestOfAlternating(loop([](const Input&) {}), [] {}, nsBase, unused);
  double worst = 0;
  for (const Input& in : inputs) {
    double a[16], b[16];
    MatrixAfter([&] { glu(in); }, a);
    MatrixAfter([&] { dvk(in); }, b);
    worst = std::max(worst, RelativeDifference(a, b));
  }
  std::printf("%-12s glu %8.1f ns/call   dvku %8.1f ns/call   dvku is %.2fx as fast\n", label,
              nsGlu, nsDvk, nsGlu / nsDvk);
  std::printf("             without the %.1f ns of glLoadIdentity: glu %.1f, dvku %.1f, %.2fx\n",
              nsBase, nsGlu - nsBase, nsDvk - nsBase, (nsGlu - nsBase) / (nsDvk - nsBase));
  std::printf("             %d inputs, largest relative difference of the matrices %.2e: %s\n",
              static_cast<int>(inputs.size()), worst,
              worst < 1e-5 ? "results agree" : "RESULTS DISAGREE");
}

struct LookAtInput {
  double v[9];
};

struct PerspectiveInput {
  double fovy, aspect, zNear, zFar;
};

void RunLookAtAndPerspective(HMODULE glu)
{
  LookAtFn gluLookAt = reinterpret_cast<LookAtFn>(GetProcAddress(glu, "gluLookAt"));
  PerspectiveFn gluPerspective =
      reinterpret_cast<PerspectiveFn>(GetProcAddress(glu, "gluPerspective"));
  if (!gluLookAt || !gluPerspective) {
    std::printf("gluLookAt or gluPerspective not found in glu32.dll\n");
    return;
  }
  GLWindow window;
  if (!window.current()) {
    std::printf("no OpenGL context of opengl32.dll could be made current\n");
    return;
  }
  dvkMatrixMode(kModelView);

  std::mt19937 rng(11);
  auto uniform = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  std::vector<LookAtInput> lookAts(kInputs);
  for (LookAtInput& in : lookAts)
    for (int i = 0; i < 9; ++i)
      in.v[i] = uniform(-10, 10);
  std::vector<PerspectiveInput> perspectives(kInputs);
  for (PerspectiveInput& in : perspectives) {
    in.fovy = uniform(20, 120);
    in.aspect = uniform(0.5, 2.5);
    in.zNear = uniform(0.1, 2);
    in.zFar = in.zNear * uniform(10, 1000);
  }

  LookAtFn dvkLookAt = dvkuLookAt;
  RunCamera(
      "LookAt:", lookAts,
      [gluLookAt](const LookAtInput& in) {
        gluLookAt(in.v[0], in.v[1], in.v[2], in.v[3], in.v[4], in.v[5], in.v[6], in.v[7], in.v[8]);
      },
      [dvkLookAt](const LookAtInput& in) {
        dvkLookAt(in.v[0], in.v[1], in.v[2], in.v[3], in.v[4], in.v[5], in.v[6], in.v[7], in.v[8]);
      });
  PerspectiveFn dvkPerspective = dvkuPerspective;
  RunCamera(
      "Perspective:", perspectives,
      [gluPerspective](const PerspectiveInput& in) {
        gluPerspective(in.fovy, in.aspect, in.zNear, in.zFar);
      },
      [dvkPerspective](const PerspectiveInput& in) {
        dvkPerspective(in.fovy, in.aspect, in.zNear, in.zFar);
      });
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
  RunLookAtAndPerspective(glu);
  return 0;
}
