// The loading of FFTW when it fails: a library that is not there, and one that is there but
// holds none of FFTW's functions. Both must give the user's sentence with the loader's reason.
#include <gtest/gtest.h>

#include <string>

#include "FftwLibrary.h"

namespace brimsol {
namespace {

struct FailedLoadCase {
    const char* name;
    const char* library;
    const char* reason;  // found in the loader's own text
};

class FftwLibraryFails : public ::testing::TestWithParam<FailedLoadCase> {};

TEST_P(FftwLibraryFails, WithASentenceNamingTheLibraryAndTheLoadersReason) {
    const FailedLoadCase& c = GetParam();
    FftwLibrary fftw;
    std::string error;
    EXPECT_FALSE(fftw.Open(c.library, error));
    const std::string start =
        std::string("The spectrum needs ") + c.library + ", which could not be loaded: ";
    EXPECT_EQ(error.rfind(start, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason, start.size()), std::string::npos) << error;
}

// The C library is always there, and has no fftw_malloc.
INSTANTIATE_TEST_SUITE_P(Libraries, FftwLibraryFails,
                         ::testing::Values(FailedLoadCase{"NotInstalled",
                                                          "libbrimsol-no-such-fftw.so.3",
                                                          "cannot open shared object file"},
                                           FailedLoadCase{"WithoutFftwsFunctions", "libc.so.6",
                                                          "undefined symbol: fftw_malloc"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol
