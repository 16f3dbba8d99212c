// The vector sines against the C library's sin over the whole reduced range and over every
// argument the kernels give them: the error bound that the margin of the exact sums rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "SineMix.h"
#include "render/SineKernels.h"

namespace brimsol {
inline void PrintTo(const SineKernel& kernel, std::ostream* out) {
    *out << kernel.name;
}
}  // namespace brimsol

namespace brimsol::test {
namespace {

// The bound each kernel's sine keeps against the C library's (1 ulp of the true sine).
double BoundAgainstLibc(const SineKernel& kernel) {
    const std::string name = kernel.name;
    if (name == "avx512" || name == "avx2") return sinemix::kPolySineErrorBound + 1.2e-16;
    return 0.0;
}

double WorstError(const SineKernel& kernel, const std::vector<double>& arguments) {
    std::vector<double> sines(arguments.size());
    kernel.sine(arguments.data(), sines.data(), arguments.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const double error = std::fabs(sines[k] - std::sin(arguments[k]));
        if (!(error <= worst)) worst = error;  // a NaN counts as the worst
    }
    return worst;
}

class VectorSine : public ::testing::TestWithParam<SineKernel> {};

TEST_P(VectorSine, StaysWithinItsBoundOverTheWholeReducedRange) {
    // |r| <= pi/2, and a little beyond, where a reduction that rounds k the other way lands.
    std::vector<double> arguments;
    const double edge = 1.5707963267948966 + 1e-6;
    constexpr int kPoints = 2000000;
    for (int k = 0; k <= kPoints; ++k) arguments.push_back(-edge + (2.0 * edge * k) / kPoints);
    for (double a : {0.0, -0.0, 1e-300, 5e-324, 1e-8, edge, -edge}) arguments.push_back(a);
    EXPECT_LE(WorstError(GetParam(), arguments), BoundAgainstLibc(GetParam()));
}

TEST_P(VectorSine, StaysWithinItsBoundUpToTheLargestArgumentTheKernelsTrust) {
    std::mt19937_64 engine(5);
    std::vector<double> arguments;
    for (double top : {10.0, 1000.0, sinemix::kMaxVectorArgument}) {
        std::uniform_real_distribution<double> uniform(-top, top);
        for (int k = 0; k < 300000; ++k) arguments.push_back(uniform(engine));
    }
    // Close to multiples of pi/2, where the reduction cancels most.
    for (long n = -636619; n <= 636619; n += 97) {
        const double a = n * 1.5707963267948966;
        if (std::fabs(a) > sinemix::kMaxVectorArgument) continue;
        for (double d : {0.0, 1e-12, -1e-12}) arguments.push_back(std::nextafter(a + d, 0.0));
    }
    arguments.push_back(sinemix::kMaxVectorArgument);
    arguments.push_back(-sinemix::kMaxVectorArgument);
    EXPECT_LE(WorstError(GetParam(), arguments), BoundAgainstLibc(GetParam()));
}

// The single pass trusts the polynomial up to kMaxPolyArgument, where the cycle start of a
// partial far above the sample rate leaves the argument growing.
TEST_P(VectorSine, StaysWithinItsBoundUpToTheLargestArgumentOfTheSinglePass) {
    if (GetParam().runUnmodulated == nullptr) GTEST_SKIP() << "no single pass in this kernel";
    std::mt19937_64 engine(11);
    std::vector<double> arguments;
    for (double top : {1e7, 1e8, sinemix::kMaxPolyArgument}) {
        std::uniform_real_distribution<double> uniform(-top, top);
        for (int k = 0; k < 300000; ++k) arguments.push_back(uniform(engine));
    }
    // Close to multiples of pi/2 and just inside the largest argument.
    std::uniform_int_distribution<long> multiple(-683565275, 683565275);
    for (int k = 0; k < 200000; ++k) {
        const double a = static_cast<double>(multiple(engine)) * 1.5707963267948966;
        arguments.push_back(a);
        arguments.push_back(std::nextafter(a, 0.0));
        arguments.push_back(std::nextafter(a, HUGE_VAL));
    }
    for (int k = 0; k < 1000; ++k) {
        arguments.push_back(sinemix::kMaxPolyArgument - k * 0.37);
        arguments.push_back(-sinemix::kMaxPolyArgument + k * 0.37);
    }
    EXPECT_LE(WorstError(GetParam(), arguments), BoundAgainstLibc(GetParam()));
}

TEST_P(VectorSine, GivesNotANumberForArgumentsWithNoSine) {
    const std::vector<double> arguments = {NAN, HUGE_VAL, -HUGE_VAL};
    std::vector<double> sines(arguments.size());
    GetParam().sine(arguments.data(), sines.data(), arguments.size());
    for (double s : sines) EXPECT_TRUE(std::isnan(s));
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, VectorSine, ::testing::ValuesIn(AvailableSineKernels()),
                         [](const ::testing::TestParamInfo<SineKernel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brimsol::test
