// The speed figures of the renderer from one run: for each workload, ns per partial-sample
// of the reference RenderVoice and of the job's chunked renderer on 1 and 2 threads, and
// their ratios; the vector sines alone; the 1000-second 4-voice render and the start-up of
// a 1-second render through brimsol-render (wall time, peak memory).
//
// Usage: brimsol_speed [--brimsol-render PATH] [--quick]
//        brimsol_speed --only WORKLOAD reference|chunked   (one second, for callgrind)
// Each timing is the fastest of a few interleaved repeats; ratios compare figures of this run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchVoice.h"
#include "Processors.h"
#include "RenderScheduler.h"
#if BRIMSOL_BENCH_HAVE_SLEEF
#include "SleefSine.h"
#endif
#include "VoiceChunks.h"
#include "render/RenderVoice.h"
#include "render/SineKernels.h"
#include "render/VoiceParams.h"

namespace brimsol {
namespace {

// Wall time of one call of `work`, in seconds, on the steady clock, so a change of the system
// clock during a run cannot bend the figure.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using bench::BenchVoice;

// 25 partials from `base` Hz `step` apart, from 4000 down; a 1000-sample shape.
std::unique_ptr<BenchVoice> Voice(BenchVoice::Kind kind, double base, double step) {
    return std::make_unique<BenchVoice>(kind, base, step, 4000.0, 1000);
}

// One row of the workload table: every voice is mixed into the same buffer of `seconds` length,
// and `name` is the row's label.
struct Workload {
    std::string name;
    double seconds;
    std::vector<std::unique_ptr<BenchVoice>> voices;
};

// The order of this list is the index that --only and --workload use, and the first entry must
// stay the sine voices, whose reference figure MeasureSox compares against. With quick every
// length is a tenth: 6 s instead of 60, and the two high-frequency rows 1 s instead of 10.
std::vector<Workload> Workloads(bool quick) {
    const double length = quick ? 6.0 : 60.0;
    std::vector<Workload> out;
    Workload sine{"2 sine voices x 25 partials", length, {}};
    sine.voices.push_back(Voice(BenchVoice::Kind::Sine, 220.0, 220.0));
    sine.voices.push_back(Voice(BenchVoice::Kind::Sine, 330.0, 330.0));
    out.push_back(std::move(sine));
    Workload shaped{"1 shaped voice (1000-sample shape)", length, {}};
    shaped.voices.push_back(Voice(BenchVoice::Kind::Shaped, 220.0, 220.0));
    out.push_back(std::move(shaped));
    Workload amfm{"1 voice with AM and FM", length, {}};
    amfm.voices.push_back(Voice(BenchVoice::Kind::AmFm, 220.0, 220.0));
    out.push_back(std::move(amfm));
    // Partials from 100000 Hz in steps of 4000: the 25th is 100000 + 24 * 4000 = 196000 Hz.
    Workload high{"1 voice of partials 100-196 kHz", length / 6.0, {}};
    high.voices.push_back(Voice(BenchVoice::Kind::Sine, 100000.0, 4000.0));
    out.push_back(std::move(high));
    // Periods from 8 samples down to just above 1, where the cycle start moves on up to 8
    // times in a vector of 8 samples.
    Workload upper{"1 voice of partials 12-90 kHz", length / 6.0, {}};
    // The 25th partial is 12000 + 24 * 3250 = 90000 Hz; at 96 kHz the first has a period of 96000
    // / 12000 = 8 samples.
    upper.voices.push_back(Voice(BenchVoice::Kind::Sine, 12000.0, 3250.0));
    out.push_back(std::move(upper));
    Workload am{"1 voice with AM", length, {}};
    am.voices.push_back(Voice(BenchVoice::Kind::Am, 220.0, 220.0));
    out.push_back(std::move(am));
    Workload shapedAmFm{"1 shaped voice with AM and FM", length, {}};
    shapedAmFm.voices.push_back(Voice(BenchVoice::Kind::ShapedAmFm, 220.0, 220.0));
    out.push_back(std::move(shapedAmFm));
    return out;
}

// The smallest of `repeats` results; with no repeats it returns HUGE_VAL.
double Fastest(int repeats, const std::function<double()>& once) {
    double best = HUGE_VAL;
    for (int r = 0; r < repeats; ++r) best = std::min(best, once());
    return best;
}

// Returns the reference's ns per partial-sample on the first workload (sine voices).
double MeasureWorkloads(bool quick, int onlyWorkload) {
    // `one` and `two` are the schedulers timed in the "1 thread" and "2 threads" columns, each
    // reused for every repeat of every workload.
    RenderScheduler one(0), two(1);
    double sineReference = 0.0;
    std::printf("## Workloads (ns per partial-sample; fastest of 3 interleaved repeats)\n\n");
    std::printf(
        "| workload | RenderVoice | 1 thread | 2 threads | ref / 1 thr | ref / 2 thr | 2 thr / 1 "
        "thr | machine 2 / 1 |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    // `index` counts every workload, the skipped ones included, so index 3 is always the fourth
    // row; with onlyWorkload at -1 nothing is skipped.
    int index = -1;
    for (Workload& w : Workloads(quick)) {
        if (++index != onlyWorkload && onlyWorkload >= 0) continue;
        // For a 60 s workload at 96000 samples per second this is 5,760,000 samples; the sine row
        // then has 5,760,000 * 25 * 2 = 288,000,000 partial-samples.
        const auto samples = static_cast<std::uint32_t>(w.seconds * kSampleRate);
        std::vector<std::int16_t> buffer(samples);
        const double partialSamples =
            static_cast<double>(samples) * kHarmonicCount * static_cast<double>(w.voices.size());
        // The buffer is zeroed outside the timed part, so only the mixing is counted.
        auto reference = [&] {
            std::fill(buffer.begin(), buffer.end(), 0);
            MixBuffer mix{buffer.data(), samples};
            return Seconds([&] {
                for (auto& v : w.voices) RenderVoice(mix, v->params);
            });
        };
        // Same voices and buffer as the reference, rendered in chunks of kSampleRate / 8 samples
        // through the given scheduler.
        auto chunked = [&](RenderScheduler& scheduler) {
            std::fill(buffer.begin(), buffer.end(), 0);
            MixBuffer mix{buffer.data(), samples};
            return Seconds([&] {
                for (auto& v : w.voices)
                    RenderVoiceInChunks(scheduler, mix, v->params, kSampleRate / 8, {}, {});
            });
        };
        // What the machine itself gives two threads at this moment: two independent
        // one-thread renders of the workload at once, each into a buffer of its own, take
        // tp; 2 * t1 / tp is the most any work split could gain from the second core.
        std::vector<std::int16_t> second(samples);
        auto pair = [&] {
            std::fill(buffer.begin(), buffer.end(), 0);
            std::fill(second.begin(), second.end(), 0);
            return Seconds([&] {
                auto alone = [&](std::vector<std::int16_t>& into) {
                    RenderScheduler solo(0);
                    MixBuffer mix{into.data(), samples};
                    for (auto& v : w.voices)
                        RenderVoiceInChunks(solo, mix, v->params, kSampleRate / 8, {}, {});
                };
                // std::thread copies its arguments, so std::ref is what makes the other thread
                // fill `second` rather than a copy of it.
                std::thread other(alone, std::ref(second));
                alone(buffer);
                other.join();
            });
        };
        // Starting at HUGE_VAL lets the first repeat always set each minimum.
        double tr = HUGE_VAL, t1 = HUGE_VAL, t2 = HUGE_VAL, tp = HUGE_VAL;
        for (int r = 0; r < 3; ++r) {  // interleaved, so that a burst of load hits all alike
            tr = std::min(tr, reference());
            t1 = std::min(t1, chunked(one));
            t2 = std::min(t2, chunked(two));
            tp = std::min(tp, pair());
        }
        // Turns seconds into ns per partial-sample: 1.44 s over 288,000,000 partial-samples is 5
        // ns.
        const double ns = 1e9 / partialSamples;
        // Zero marks "not set yet", so only the first workload that runs supplies the figure
        // returned.
        if (sineReference == 0.0) sineReference = tr * ns;
        // Ratios above 1 mean the right-hand renderer is faster; the last column is 2 * t1 / tp,
        // so t1 = 2 s and tp = 2.2 s give 1.82 x.
        std::printf("| %s, %.0f s | %.2f | %.3f | %.3f | %.1f x | %.1f x | %.2f x | %.2f x |\n",
                    w.name.c_str(), w.seconds, tr * ns, t1 * ns, t2 * ns, tr / t1, tr / t2, t1 / t2,
                    2.0 * t1 / tp);
        // Each row is shown as soon as it is measured, which matters for the long full runs.
        std::fflush(stdout);
    }
    return sineReference;
}

// SoX's synth on the tones of the sine workload (50 sines mixed to one channel), for a tenth
// of its length: ns per partial-sample, against the reference's figure of this run.
void MeasureSox(bool quick, double sineReference) {
    // `command -v` exits nonzero when sox is not on the PATH.
    if (std::system("command -v sox > /dev/null 2>&1") != 0) {
        std::printf("\n(SoX is not installed: no SoX figure)\n");
        return;
    }
    const double seconds = quick ? 0.6 : 6.0;
    // The process id in the name keeps two runs at once from writing the same file.
    const std::string out = "/tmp/brimsol_speed_sox." + std::to_string(getpid()) + ".wav";
    // One channel per sine (-c 50), no input file (-n), and `remix -` mixes all channels down to
    // one.
    std::string command =
        "sox -r 96000 -c 50 -n -b 16 " + out + " synth " + std::to_string(seconds);
    // Harmonics 1 to 25 of 220 Hz and of 330 Hz: the same 50 tones as the two voices of the sine
    // workload.
    for (int k = 1; k <= kHarmonicCount; ++k) {
        command += " sine " + std::to_string(220 * k) + " sine " + std::to_string(330 * k);
    }
    command += " remix - 2> /dev/null";
    // The time covers the whole shell command, SoX's start-up included.
    const double wall = Fastest(3, [&] { return Seconds([&] { std::system(command.c_str()); }); });
    std::remove(out.c_str());
    // The denominator is the tones' partial-samples: 6 s gives 6 * 96000 * 2 * 25 = 28,800,000.
    const double ns = 1e9 * wall / (seconds * kSampleRate * 2 * kHarmonicCount);
    std::printf(
        "\nSoX `synth` on the 50 tones of the sine workload, %.1f s (one process, fastest of "
        "3): %.2f ns per partial-sample, %.2f x the time of RenderVoice\n",
        seconds, ns, ns / sineReference);
}

// One second of workload `index` with "reference" or "chunked" (one thread) and nothing else,
// for counting instructions under valgrind --tool=callgrind, where wall time is too noisy.
int RenderOnce(int index, const std::string& renderer) {
    // Only the first second is rendered, so the lengths of the quick list do not matter here; the
    // index follows the same order as the table.
    std::vector<Workload> all = Workloads(true);
    // An index outside the list ends the program with status 2.
    if (index < 0 || index >= static_cast<int>(all.size())) return 2;
    Workload& w = all[index];
    std::vector<std::int16_t> buffer(kSampleRate);
    MixBuffer mix{buffer.data(), kSampleRate};
    RenderScheduler one(0);
    for (auto& v : w.voices) {
        if (renderer == "reference") {
            RenderVoice(mix, v->params);
        } else {
            RenderVoiceInChunks(one, mix, v->params, kSampleRate / 8, {}, {});
        }
    }
    // Printing a sample gives the render a visible use and lets the two renderers' outputs be
    // compared.
    std::printf("%s, 1 s, %s: sample 1000 = %d\n", w.name.c_str(), renderer.c_str(), buffer[1000]);
    return 0;
}

void MeasureSines() {
    std::printf("\n## Sines alone (ns per evaluation, 1 thread; max |error| against libc sin)\n\n");
    std::printf("| sine | ns | max error |\n|---|---|---|\n");
    // A fixed seed gives the same 4096 arguments on every run, spread over -300 to 300 radians.
    std::mt19937_64 engine(1);
    std::uniform_real_distribution<double> uniform(-300.0, 300.0);
    std::vector<double> in(4096), out(4096);
    for (double& a : in) a = uniform(engine);
    struct Entry {
        std::string name;
        SineArray sine;
    };
    std::vector<Entry> entries;
    for (const SineKernel& kernel : AvailableSineKernels())
        entries.push_back({std::string(kernel.name) == "libc"
                               ? std::string("libc sin")
                               : "polynomial (" + std::string(kernel.name) + ")",
                           kernel.sine});
#if BRIMSOL_BENCH_HAVE_SLEEF
    if (SleefSineArray() != nullptr) entries.push_back({"SLEEF u35 8-wide", SleefSineArray()});
#endif
    for (const Entry& e : entries) {
        // libc gets far fewer rounds: 200 * 4096 = 819,200 evaluations against 20,480,000 for the
        // others.
        const int rounds = e.name == "libc sin" ? 200 : 5000;
        const double t = Fastest(3, [&] {
            return Seconds([&] {
                for (int r = 0; r < rounds; ++r) e.sine(in.data(), out.data(), in.size());
            });
        });
        // The error is read from `out` as the last timed call left it, for the same inputs every
        // kernel gets.
        double worst = 0.0;
        for (std::size_t k = 0; k < in.size(); ++k)
            worst = std::max(worst, std::fabs(out[k] - std::sin(in[k])));
        std::printf("| %s | %.3f | %.2g |\n", e.name.c_str(),
                    1e9 * t / (rounds * static_cast<double>(in.size())), worst);
    }
}

// `status` is the raw wait status, -1 until the child is waited for; `peakKiB` is the child's
// ru_maxrss, which Linux reports in KiB.
struct ProcessRun {
    double wall = 0.0;
    long peakKiB = 0;
    int status = -1;
};

// Runs `argv` to its end; with `processors` > 0, on that many of this process's processors.
ProcessRun RunProcess(const std::vector<std::string>& argv, int processors = 0) {
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    // In the child: limit the processors, silence stdout, then exec; _exit(127) ends a child whose
    // exec failed without running the parent's exit handlers or flushing its copied stdio buffers.
    const pid_t pid = fork();
    if (pid == 0) {
        if (processors > 0) KeepFirstProcessors(static_cast<unsigned>(processors));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDOUT_FILENO);
        // execv does not search the PATH, so argv[0] must be a path to the program.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone, not of other children.
    wait4(pid, &status, 0, &usage);
    // The wall time includes the fork and the exec, so it is the program's full start-up as a
    // shell would see it.
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.status = status;
    return run;
}

// A program built beside this one.
std::string BesideThisProgram(const std::string& name) {
    // readlink writes no terminating NUL, so the string is built from its length; on failure the
    // path is empty and only `name` is returned.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

void MeasureProgram(const std::string& program, bool quick) {
    const std::string folder = "/tmp/brimsol_speed." + std::to_string(getpid());
    std::system(("mkdir -p " + folder).c_str());
    const std::string table = folder + "/four.csv";
    if (FILE* f = std::fopen(table.c_str(), "w")) {
        // A header and four rows, one per fundamental; harmonic k gets volume 3000 / k in
        // integers, so 1500 for k = 2 and 120 for k = 25.
        std::fprintf(f, "Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency");
        for (int k = 2; k <= 25; ++k) std::fprintf(f, ",harmonic %d", k);
        std::fprintf(f, "\n");
        for (double f0 : {110.0, 164.81, 220.0, 277.18}) {
            std::fprintf(f, "sine.wav,3000,,,%g", f0);
            for (int k = 2; k <= 25; ++k) std::fprintf(f, ",%d", 3000 / k);
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
    const std::string duration = quick ? "100" : "1000";
    std::printf("\n## brimsol-render (wall time, peak resident memory)\n\n");
    // On two processors, the machine the targets were set for, and on all of them.
    const double partialSamples = std::stod(duration) * kSampleRate * 4 * kHarmonicCount;
    const int all = static_cast<int>(UsableProcessors());
    // With 8 processors this runs on 2 and then on 8; with 2 it runs once and breaks; with 1 it
    // skips the 2 and runs on 1.
    for (const int processors : {2, all}) {
        if (processors == 2 && all < 2) continue;
        if (processors == all && all == 2) break;
        const ProcessRun big = RunProcess(
            {program, "-q", table, "-o", folder + "/four.wav", "-d", duration}, processors);
        std::printf(
            "- %s s of 4 sine voices x 25 partials on %d processors: %.2f s wall, %.1f MB peak, "
            "%.3f ns per partial-sample (exit status %d)\n",
            duration.c_str(), processors, big.wall, big.peakKiB / 1024.0,
            1e9 * big.wall / partialSamples, big.status);
    }
    std::system(("rm -f " + folder + "/four.wav").c_str());
    // The program writes its own template, which is then rendered with its default settings.
    std::system((program + " --template > " + folder + "/template.csv").c_str());
    // `--version` does no rendering, so this is the bare start-up cost to set the renders against.
    const double version = Fastest(5, [&] { return RunProcess({program, "--version"}).wall; });
    const std::string plain = BesideThisProgram("brimsol_straightforward");
    double oneSecond = HUGE_VAL, straightforward = HUGE_VAL;
    // Both programs alternate for 30 rounds so that a burst of load affects them alike; each keeps
    // its fastest run.
    for (int r = 0; r < 30; ++r) {  // interleaved
        oneSecond = std::min(
            oneSecond,
            RunProcess({program, "-q", folder + "/template.csv", "-o", folder + "/t.wav"}).wall);
        straightforward =
            std::min(straightforward,
                     RunProcess({plain, folder + "/template.csv", folder + "/plain.wav"}).wall);
    }
    std::printf(
        "- start-up: `--version` %.1f ms; a 1-second render of the template %.1f ms, the "
        "straightforward renderer (brimsol_straightforward: RenderVoice and a plain write) "
        "%.1f ms, %.2f x (fastest of 30, interleaved)\n",
        1e3 * version, 1e3 * oneSecond, 1e3 * straightforward, oneSecond / straightforward);
    std::system(("rm -rf " + folder).c_str());
}

}  // namespace
}  // namespace brimsol

// --only takes an index and a renderer and returns at once; --workload keeps one row of the table
// and skips SoX, the sines and brimsol-render; brimsol-render is only run when its path is given.
int main(int argc, char** argv) {
    std::string program;
    bool quick = false;
    int only = -1;
    int workload = -1;
    std::string renderer;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--brimsol-render" && i + 1 < argc) program = argv[++i];
        if (a == "--quick") quick = true;
        if (a == "--workload" && i + 1 < argc) workload = std::atoi(argv[++i]);
        if (a == "--only" && i + 2 < argc) {
            only = std::atoi(argv[++i]);
            renderer = argv[++i];
        }
    }
    if (only >= 0) return brimsol::RenderOnce(only, renderer);
    // getloadavg fills the 1-, 5- and 15-minute averages; the 1-minute one is printed at the start
    // and the end to show how busy the machine was around the timings.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("# brimsol_speed (load average at start %.2f; fastest kernel %s)\n\n", load[0],
                brimsol::FastestSineKernel().name);
    const double sineReference = brimsol::MeasureWorkloads(quick, workload);
    if (workload < 0) {
        brimsol::MeasureSox(quick, sineReference);
        brimsol::MeasureSines();
        if (!program.empty()) brimsol::MeasureProgram(program, quick);
    }
    getloadavg(load, 3);
    std::printf("\nload average at the end: %.2f\n", load[0]);
    return 0;
}
