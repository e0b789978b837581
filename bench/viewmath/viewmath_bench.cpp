// Viewing functions against their peers in one run: dvkuUnProject against Wine's glu32
// gluUnProject and glm's unProject on doubles (inlined into the loop, as applications call it),
// then dvkuLookAt, dvkuPerspective, dvkuPickMatrix and dvkuOrtho2D against the glu32 functions on
// a current context of the real opengl32. Every peer is timed in the same passes, in rotating
// order; a second copy of one peer gives an A/A line that shows the noise of the machine. Prints
// nanoseconds per call, ratios over several rounds, agreement of results and, for the
// unprojection, each peer's error against a long double solve.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef DREVIK_BENCH_GLM
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#endif

#include "Drevik.h"
#include "driver/driver.h"
#include "gl_window.h"
#include "bench_clock.h"

namespace {

typedef void(WINAPI* LookAtFn)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                               GLdouble, GLdouble);
typedef void(WINAPI* PerspectiveFn)(GLdouble, GLdouble, GLdouble, GLdouble);
typedef void(WINAPI* Ortho2DFn)(GLdouble, GLdouble, GLdouble, GLdouble);
typedef void(WINAPI* PickMatrixFn)(GLdouble, GLdouble, GLdouble, GLdouble, const GLint*);
typedef GLint(WINAPI* UnProjectFn)(GLdouble, GLdouble, GLdouble, const GLdouble*, const GLdouble*,
                                   const GLint*, GLdouble*, GLdouble*, GLdouble*);

const int kInputs = 4096;
const int kPasses = 30;  // per round; each peer's best pass counts
const int kRounds = 7;   // ratios are shown as median and range over the rounds

struct Peer {
  std::string name;
  std::function<void()> body;  // one call for each of kInputs inputs
};

// ns[round][peer]: the best of kPasses passes, in nanoseconds per call. Every pass runs every
// peer once, starting with a different one each pass, so that all see the same machine state.
std::vector<std::vector<double>> TimeInterleaved(const std::vector<Peer>& peers) {
  const size_t n = peers.size();
  for (const Peer& p : peers)  // warm-up: caches, branch predictors, lazily bound imports
    p.body();
  std::vector<std::vector<double>> ns(kRounds, std::vector<double>(n, 1e30));
  for (int round = 0; round < kRounds; ++round)
    for (int pass = 0; pass < kPasses; ++pass)
      for (size_t k = 0; k < n; ++k) {
        const size_t i = (pass + k) % n;
        const double t0 = Now();
        peers[i].body();
        const double t1 = Now();
        ns[round][i] = std::min(ns[round][i], (t1 - t0) * 1e9 / kInputs);
      }
  return ns;
}

// The best time of each peer over all rounds.
void PrintTimes(const char* label, const std::vector<Peer>& peers,
                const std::vector<std::vector<double>>& ns) {
  std::printf("%s\n", label);
  for (size_t i = 0; i < peers.size(); ++i) {
    double best = 1e30;
    for (const std::vector<double>& round : ns) best = std::min(best, round[i]);
    std::printf("  %-26s %8.1f ns/call\n", peers[i].name.c_str(), best);
  }
}

// How many times as fast peer `fast` is as peer `slow`: median and range over the rounds, each
// round's ratio taken from times measured in the same passes. offset is subtracted from both
// times first (the cost of a call that both make).
void PrintRatio(const std::vector<Peer>& peers, const std::vector<std::vector<double>>& ns,
                size_t fast, size_t slow, const char* note = "", double offset = 0) {
  std::vector<double> ratios;
  for (const std::vector<double>& round : ns)
    ratios.push_back((round[slow] - offset) / (round[fast] - offset));
  std::sort(ratios.begin(), ratios.end());
  const std::string pair = peers[fast].name + " vs " + peers[slow].name;
  std::printf("  %-48s %5.2fx  (rounds %.2f to %.2f)%s\n", pair.c_str(), ratios[ratios.size() / 2],
              ratios.front(), ratios.back(), note);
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

// General viewing set-ups: model matrices with a dense 3x3 part (rotation, non-uniform scale and
// shear alike) and a translation; projections that are asymmetric perspective frusta, asymmetric
// orthographic boxes or dense 4x4 matrices; viewports anywhere; window points around the
// viewport at any depth. The pivot choices of the inverse vary from input to input.
std::vector<UnProjectInput> MakeUnProjectInputs() {
  std::mt19937 rng(7);
  auto uniform = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  std::vector<UnProjectInput> inputs(kInputs);
  for (int i = 0; i < kInputs; ++i) {
    UnProjectInput& in = inputs[i];
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) in.model[c * 4 + r] = uniform(-2, 2);
    in.model[3] = in.model[7] = in.model[11] = 0;
    in.model[12] = uniform(-5, 5);
    in.model[13] = uniform(-5, 5);
    in.model[14] = uniform(-50, 5);
    in.model[15] = 1;

    std::fill(in.proj, in.proj + 16, 0.0);
    const double n = uniform(0.1, 2), f = n * uniform(10, 500);
    const double l = -uniform(0.05, 1) * n, r = uniform(0.05, 1) * n;
    const double b = -uniform(0.05, 1) * n, t = uniform(0.05, 1) * n;
    switch (i % 4) {
      case 0:
      case 1:  // glFrustum(l, r, b, t, n, f)
        in.proj[0] = 2 * n / (r - l);
        in.proj[5] = 2 * n / (t - b);
        in.proj[8] = (r + l) / (r - l);
        in.proj[9] = (t + b) / (t - b);
        in.proj[10] = -(f + n) / (f - n);
        in.proj[11] = -1;
        in.proj[14] = -2 * f * n / (f - n);
        break;
      case 2:  // glOrtho(l, r, b, t, -f, f) of a box some units wide
        in.proj[0] = 2 / (r - l) / 4;
        in.proj[5] = 2 / (t - b) / 4;
        in.proj[10] = -1 / f;
        in.proj[12] = -(r + l) / (r - l);
        in.proj[13] = -(t + b) / (t - b);
        in.proj[15] = 1;
        break;
      default:  // a dense matrix
        for (double& e : in.proj) e = uniform(-3, 3);
        break;
    }
    in.viewport[0] = static_cast<int>(uniform(-200, 200));
    in.viewport[1] = static_cast<int>(uniform(-200, 200));
    in.viewport[2] = 320 + static_cast<int>(uniform(0, 1600));
    in.viewport[3] = 240 + static_cast<int>(uniform(0, 960));
    in.win[0] = in.viewport[0] + uniform(-0.1, 1.1) * in.viewport[2];
    in.win[1] = in.viewport[1] + uniform(-0.1, 1.1) * in.viewport[3];
    in.win[2] = uniform(0, 1);
  }
  return inputs;
}

// The object point of an input computed in long double (64-bit significand): the product, a
// solve of A o = n with partial pivoting, and the division by o3. Close enough to exact to
// measure the rounding of either peer against it.
bool ReferenceUnProject(const UnProjectInput& in, long double obj[3]) {
  typedef long double Real;
  Real a[4][5];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      Real s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<Real>(in.proj[k * 4 + r]) * in.model[c * 4 + k];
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
      if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
    if (a[best][c] == 0) return false;
    for (int k = 0; k < 5; ++k) std::swap(a[c][k], a[best][k]);
    for (int r = c + 1; r < 4; ++r) {
      const Real m = a[r][c] / a[c][c];
      for (int k = c; k < 5; ++k) a[r][k] -= m * a[c][k];
    }
  }
  Real o[4];
  for (int r = 3; r >= 0; --r) {
    Real s = a[r][4];
    for (int k = r + 1; k < 4; ++k) s -= a[r][k] * o[k];
    o[r] = s / a[r][r];
  }
  if (o[3] == 0) return false;
  for (int k = 0; k < 3; ++k) obj[k] = o[k] / o[3];
  return true;
}

// Largest error of a peer's object point relative to the reference point's largest coordinate.
double ErrorAgainst(const long double ref[3], const double obj[3]) {
  long double size = 0, diff = 0;
  for (int k = 0; k < 3; ++k) {
    size = std::max(size, std::fabs(ref[k]));
    diff = std::max(diff, std::fabs(ref[k] - obj[k]));
  }
  return static_cast<double>(diff / std::max(size, 1e-300L));
}

#ifdef DREVIK_BENCH_GLM
// glm's unprojection on doubles (depth -1 to 1, as glu), called as an application calls it: the
// header's code inlined into the caller. glm reports no singular matrix; it always succeeds.
inline GLint GlmUnProject(double wx, double wy, double wz, const double* model, const double* proj,
                          const GLint* viewport, double* ox, double* oy, double* oz) {
  const glm::dvec3 obj =
      glm::unProject(glm::dvec3(wx, wy, wz), glm::make_mat4(model), glm::make_mat4(proj),
                     glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]));
  *ox = obj.x;
  *oy = obj.y;
  *oz = obj.z;
  return 1;
}
#endif

// Largest difference of two results relative to the larger coordinate of the first; counts the
// inputs whose return values differ.
double LargestDifference(const std::vector<UnProjectOutput>& a,
                         const std::vector<UnProjectOutput>& b, int& returnsDiffer) {
  returnsDiffer = 0;
  double worst = 0;
  for (int i = 0; i < kInputs; ++i) {
    if (a[i].ok != b[i].ok) {
      ++returnsDiffer;
      continue;
    }
    if (!a[i].ok) continue;
    double size = 0, diff = 0;
    for (int k = 0; k < 3; ++k) {
      size = std::max(size, std::fabs(a[i].obj[k]));
      diff = std::max(diff, std::fabs(a[i].obj[k] - b[i].obj[k]));
    }
    worst = std::max(worst, diff / std::max(size, 1e-300));
  }
  return worst;
}

void RunUnProject(HMODULE glu) {
  UnProjectFn gluUnProject =
      reinterpret_cast<UnProjectFn>(reinterpret_cast<void*>(GetProcAddress(glu, "gluUnProject")));
  if (!gluUnProject) {
    std::printf("gluUnProject not found in glu32.dll\n");
    return;
  }
  // Called through a pointer, as through an import table: no inlining into the loop.
  volatile UnProjectFn dvkuPointer = dvkuUnProject;
  const UnProjectFn dvku = dvkuPointer;
  const std::vector<UnProjectInput> inputs = MakeUnProjectInputs();
  std::vector<UnProjectOutput> outGlu(kInputs), outDvk(kInputs), outDvk2(kInputs);
  auto run = [&inputs](UnProjectFn fn, std::vector<UnProjectOutput>& out) {
    return [&inputs, fn, &out] {
      for (int i = 0; i < kInputs; ++i) {
        const UnProjectInput& in = inputs[i];
        UnProjectOutput& o = out[i];
        o.ok = fn(in.win[0], in.win[1], in.win[2], in.model, in.proj, in.viewport, &o.obj[0],
                  &o.obj[1], &o.obj[2]);
      }
    };
  };
  std::vector<Peer> peers = {
      {"glu32 gluUnProject", run(gluUnProject, outGlu)},
      {"dvkuUnProject", run(dvku, outDvk)},
      {"dvkuUnProject (again)", run(dvku, outDvk2)},
  };
#ifdef DREVIK_BENCH_GLM
  std::vector<UnProjectOutput> outGlm(kInputs);
  peers.push_back({"glm unProject (inlined)", [&inputs, &outGlm] {
                     for (int i = 0; i < kInputs; ++i) {
                       const UnProjectInput& in = inputs[i];
                       UnProjectOutput& o = outGlm[i];
                       o.ok = GlmUnProject(in.win[0], in.win[1], in.win[2], in.model, in.proj,
                                           in.viewport, &o.obj[0], &o.obj[1], &o.obj[2]);
                     }
                   }});
#endif
  const std::vector<std::vector<double>> ns = TimeInterleaved(peers);
  PrintTimes("UnProject, general matrices:", peers, ns);
  PrintRatio(peers, ns, 1, 0, "   goal: at least 2x in every round");
#ifdef DREVIK_BENCH_GLM
  PrintRatio(peers, ns, 1, 3);
#endif
  PrintRatio(peers, ns, 2, 1, "   A/A: the noise");

  int returnsDiffer;
  const double worst = LargestDifference(outGlu, outDvk, returnsDiffer);
  std::printf(
      "  %d inputs; against glu return values differ on %d, largest relative difference "
      "%.2e: %s\n",
      kInputs, returnsDiffer, worst,
      returnsDiffer == 0 && worst < 1e-9 ? "results agree" : "RESULTS DISAGREE");
#ifdef DREVIK_BENCH_GLM
  const double worstGlm = LargestDifference(outDvk, outGlm, returnsDiffer);
  std::printf(
      "  against glm (which never fails) return values differ on %d, largest relative "
      "difference %.2e: %s\n",
      returnsDiffer, worstGlm,
      returnsDiffer == 0 && worstGlm < 1e-9 ? "results agree" : "RESULTS DISAGREE");
#endif

  // Accuracy of each against the long double reference, on the inputs all unproject.
  struct Accuracy {
    const char* name;
    const std::vector<UnProjectOutput>* out;
    double worst, sum;
  } accuracy[] = {
      {"glu", &outGlu, 0, 0},
      {"dvku", &outDvk, 0, 0},
#ifdef DREVIK_BENCH_GLM
      {"glm", &outGlm, 0, 0},
#endif
  };
  int compared = 0;
  for (int i = 0; i < kInputs; ++i) {
    long double ref[3];
    if (!outGlu[i].ok || !outDvk[i].ok || !ReferenceUnProject(inputs[i], ref)) continue;
    for (Accuracy& a : accuracy) {
      const double e = ErrorAgainst(ref, (*a.out)[i].obj);
      a.worst = std::max(a.worst, e);
      a.sum += e;
    }
    ++compared;
  }
  const double eps = 2.220446049250313e-16;  // one rounding of a double near 1
  std::printf("  error against a long double solve, in roundings, on %d inputs:\n ", compared);
  for (const Accuracy& a : accuracy)
    std::printf("  %s worst %.1f mean %.2f", a.name, a.worst / eps, a.sum / compared / eps);
  std::printf("\n\n");
}

const GLenum kModelView = 0x1700;        // GL_MODELVIEW
const GLenum kModelViewMatrix = 0x0BA6;  // GL_MODELVIEW_MATRIX

// The driver's model-view matrix after loading the identity and running call.
template <class Call>
void MatrixAfter(Call call, double m[16]) {
  dvkLoadIdentity();
  call();
  dvkGetDoublev(kModelViewMatrix, m);
}

// Largest difference of two matrices relative to their largest element.
double RelativeDifference(const double* a, const double* b) {
  double size = 0, diff = 0;
  for (int i = 0; i < 16; ++i) {
    size = std::max(size, std::fabs(a[i]));
    diff = std::max(diff, std::fabs(a[i] - b[i]));
  }
  return diff / std::max(size, 1e-300);
}

// Times the glu function, the dvku function twice (the A/A pair) and glLoadIdentity alone over
// the inputs (each call after a glLoadIdentity, so that the current matrix stays finite), then
// compares the matrices the two peers leave. The driver keeps its matrices in single precision,
// so agreement is to float rounding.
template <class Input, class Glu, class Dvk>
void RunCamera(const char* label, const std::vector<Input>& inputs, Glu glu, Dvk dvk,
               const char* note = nullptr) {
  auto loop = [&inputs](auto fn) {
    return [&inputs, fn] {
      for (const Input& in : inputs) {
        dvkLoadIdentity();
        fn(in);
      }
    };
  };
  const std::vector<Peer> peers = {
      {std::string("glu32 glu") + label, loop(glu)},
      {std::string("dvku") + label, loop(dvk)},
      {std::string("dvku") + label + " (again)", loop(dvk)},
      {"glLoadIdentity alone", loop([](const Input&) {})},
  };
  const std::vector<std::vector<double>> ns = TimeInterleaved(peers);
  PrintTimes((std::string(label) + ":").c_str(), peers, ns);
  PrintRatio(peers, ns, 1, 0);
  double base = 1e30;
  for (const std::vector<double>& round : ns) base = std::min(base, round[3]);
  PrintRatio(peers, ns, 1, 0, "   without glLoadIdentity", base);
  PrintRatio(peers, ns, 2, 1, "   A/A: the noise");
  double worst = 0;
  for (const Input& in : inputs) {
    double a[16], b[16];
    MatrixAfter([&] { glu(in); }, a);
    MatrixAfter([&] { dvk(in); }, b);
    worst = std::max(worst, RelativeDifference(a, b));
  }
  std::printf("  %d inputs, largest relative difference of the matrices %.2e: %s\n",
              static_cast<int>(inputs.size()), worst,
              worst < 1e-5 ? "results agree" : "RESULTS DISAGREE");
  if (note) std::printf("  %s\n", note);
  std::printf("\n");
}

struct LookAtInput {
  double v[9];
};

struct PerspectiveInput {
  double fovy, aspect, zNear, zFar;
};

struct PickMatrixInput {
  double x, y, width, height;
  GLint viewport[4];
};

struct Ortho2DInput {
  double left, right, bottom, top;
};

void RunCameraFunctions(HMODULE glu) {
  LookAtFn gluLookAt =
      reinterpret_cast<LookAtFn>(reinterpret_cast<void*>(GetProcAddress(glu, "gluLookAt")));
  PerspectiveFn gluPerspective = reinterpret_cast<PerspectiveFn>(
      reinterpret_cast<void*>(GetProcAddress(glu, "gluPerspective")));
  PickMatrixFn gluPickMatrix =
      reinterpret_cast<PickMatrixFn>(reinterpret_cast<void*>(GetProcAddress(glu, "gluPickMatrix")));
  Ortho2DFn gluOrtho2D =
      reinterpret_cast<Ortho2DFn>(reinterpret_cast<void*>(GetProcAddress(glu, "gluOrtho2D")));
  if (!gluLookAt || !gluPerspective || !gluPickMatrix || !gluOrtho2D) {
    std::printf("gluLookAt, gluPerspective, gluPickMatrix or gluOrtho2D not found in glu32.dll\n");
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
    for (int i = 0; i < 9; ++i) in.v[i] = uniform(-10, 10);
  std::vector<PerspectiveInput> perspectives(kInputs);
  for (PerspectiveInput& in : perspectives) {
    in.fovy = uniform(20, 120);
    in.aspect = uniform(0.5, 2.5);
    in.zNear = uniform(0.1, 2);
    in.zFar = in.zNear * uniform(10, 1000);
  }
  std::vector<PickMatrixInput> picks(kInputs);
  for (PickMatrixInput& in : picks) {
    in.viewport[0] = static_cast<int>(uniform(-100, 100));
    in.viewport[1] = static_cast<int>(uniform(-100, 100));
    in.viewport[2] = 320 + static_cast<int>(uniform(0, 1600));
    in.viewport[3] = 240 + static_cast<int>(uniform(0, 960));
    in.x = in.viewport[0] + uniform(0, in.viewport[2]);
    in.y = in.viewport[1] + uniform(0, in.viewport[3]);
    in.width = uniform(1, 20);
    in.height = uniform(1, 20);
  }
  std::vector<Ortho2DInput> orthos(kInputs);
  for (Ortho2DInput& in : orthos) {
    in.left = uniform(-1000, 0);
    in.right = in.left + uniform(1, 2000);
    in.bottom = uniform(-1000, 0);
    in.top = in.bottom + uniform(1, 2000);
  }

  volatile LookAtFn dvkLookAt = dvkuLookAt;
  RunCamera(
      "LookAt", lookAts,
      [gluLookAt](const LookAtInput& in) {
        gluLookAt(in.v[0], in.v[1], in.v[2], in.v[3], in.v[4], in.v[5], in.v[6], in.v[7], in.v[8]);
      },
      [fn = LookAtFn(dvkLookAt)](const LookAtInput& in) {
        fn(in.v[0], in.v[1], in.v[2], in.v[3], in.v[4], in.v[5], in.v[6], in.v[7], in.v[8]);
      });
  volatile PerspectiveFn dvkPerspective = dvkuPerspective;
  RunCamera(
      "Perspective", perspectives,
      [gluPerspective](const PerspectiveInput& in) {
        gluPerspective(in.fovy, in.aspect, in.zNear, in.zFar);
      },
      [fn = PerspectiveFn(dvkPerspective)](const PerspectiveInput& in) {
        fn(in.fovy, in.aspect, in.zNear, in.zFar);
      },
      "dvkuPerspective is kept as it is: it hands the frustum to glFrustum, which this driver "
      "runs\n"
      "  slower than the glMultMatrixd of the matrix that gluPerspective builds itself; the time\n"
      "  is the driver's, and an application sees the same glFrustum call it would make itself.");
  volatile PickMatrixFn dvkPickMatrix = dvkuPickMatrix;
  RunCamera(
      "PickMatrix", picks,
      [gluPickMatrix](const PickMatrixInput& in) {
        gluPickMatrix(in.x, in.y, in.width, in.height, in.viewport);
      },
      [fn = PickMatrixFn(dvkPickMatrix)](const PickMatrixInput& in) {
        fn(in.x, in.y, in.width, in.height, in.viewport);
      });
  volatile Ortho2DFn dvkOrtho2D = dvkuOrtho2D;
  RunCamera(
      "Ortho2D", orthos,
      [gluOrtho2D](const Ortho2DInput& in) { gluOrtho2D(in.left, in.right, in.bottom, in.top); },
      [fn = Ortho2DFn(dvkOrtho2D)](const Ortho2DInput& in) {
        fn(in.left, in.right, in.bottom, in.top);
      });
}

}  // namespace

int main() {
  HMODULE glu = LoadLibraryA("glu32.dll");
  if (!glu) {
    std::printf("glu32.dll could not be loaded\n");
    return 1;
  }
  RunUnProject(glu);
  RunCameraFunctions(glu);
  return 0;
}
