// The compiled half of the Python module brimsol (brimsol._brimsol): thin bindings over
// EngineAdapter. The public classes and functions, their keywords, checks of Python types
// and the warnings live in brimsol/__init__.py; this file turns Python values into the
// adapter's types and back, and runs the render with the interpreter released.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BrimsolVersion.h"
#include "EngineAdapter.h"

namespace py = pybind11;
using namespace brimsol::python;

namespace {

// How often the waiting thread looks for Ctrl+C and reports progress while a render runs:
// well inside the tenth of a second in which an interrupt must stop it.
constexpr auto kWatchInterval = std::chrono::milliseconds(10);

using SettingsTuple = std::tuple<std::optional<std::string>, std::optional<std::string>,
                                 std::optional<std::string>, std::optional<bool>>;
using Rows = std::vector<std::vector<std::string>>;

TableText ToTableText(Rows rows, const SettingsTuple& settings) {
    TableText table;
    table.rows = std::move(rows);
    table.duration = std::get<0>(settings);
    table.harmonicN = std::get<1>(settings);
    table.volumeAdjust = std::get<2>(settings);
    table.playWaveFile = std::get<3>(settings);
    return table;
}

// Cells and settings are the file's own bytes: text that is not UTF-8 comes to Python with
// the bytes it cannot decode as lone surrogates (as os.fsdecode does), and goes back to the
// engine as the same bytes (the Python half encodes with "surrogateescape").
py::str Decoded(const std::string& text) {
    PyObject* decoded =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

py::object Decoded(const std::optional<std::string>& text) {
    if (!text) return py::none();
    return Decoded(*text);
}

py::list DecodedRows(const Rows& rows) {
    py::list list;
    for (const std::vector<std::string>& row : rows) {
        py::list cells;
        for (const std::string& cell : row) cells.append(Decoded(cell));
        list.append(cells);
    }
    return list;
}

py::tuple FromTableRead(TableRead&& read) {
    if (!read.ok) throw py::value_error(read.error);
    const TableText& t = read.table;
    py::object play = py::none();
    if (t.playWaveFile) play = py::bool_(*t.playWaveFile);
    return py::make_tuple(
        DecodedRows(t.rows),
        py::make_tuple(Decoded(t.duration), Decoded(t.harmonicN), Decoded(t.volumeAdjust), play));
}

using Samples = py::array_t<std::int16_t, py::array::c_style>;

// Renders on a thread of its own while this one, with the interpreter released, waits in
// short steps; at each step it takes the interpreter back to look for a pending signal
// (Ctrl+C raises KeyboardInterrupt there) and to call `progress`. An exception from either
// cancels the render, which is waited for before the exception goes on, so nothing of it
// outlives the call.
py::tuple Render(Rows rows, const SettingsTuple& stored, const std::optional<std::string>& duration,
                 const std::optional<std::string>& harmonicN,
                 const std::optional<std::string>& volumeAdjust, const std::string& tableName,
                 const std::string& folder, const py::object& progress) {
    const TableText table = ToTableText(std::move(rows), stored);
    const RenderSettings settings =
        CheckRenderSettings(table, SettingOptions{duration, harmonicN, volumeAdjust}, tableName);
    if (!settings.ok) throw py::value_error(settings.error);

    // numpy's zeros come from calloc: untouched pages cost nothing until rendered into.
    Samples samples = py::module_::import("numpy").attr("zeros")(settings.sampleCount, "int16");
    std::int16_t* data = samples.mutable_data();

    std::atomic<bool> cancel{false};
    std::atomic<double> fraction{-1.0};
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    RenderOutcome outcome;
    bool raised = false;
    double shown = -1.0;
    {
        py::gil_scoped_release released;
        std::thread worker([&] {
            outcome = RenderTable(table, settings, folder, data, &cancel,
                                  [&fraction](double f) { fraction.store(f); });
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished = true;
            }
            finishedChanged.notify_one();
        });
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (finishedChanged.wait_for(lock, kWatchInterval, [&] { return finished; })) break;
            }
            py::gil_scoped_acquire acquired;
            if (PyErr_CheckSignals() != 0) {
                raised = true;
                break;
            }
            const double f = fraction.load();
            if (!progress.is_none() && f >= 0.0 && f != shown) {
                shown = f;
                try {
                    progress(f);
                } catch (py::error_already_set& e) {
                    e.restore();
                    raised = true;
                    break;
                }
            }
        }
        if (raised) cancel.store(true);
        worker.join();
    }
    if (raised) throw py::error_already_set();
    switch (outcome.status) {
        case RenderOutcome::Status::Done:
            break;
        case RenderOutcome::Status::Cancelled:
            throw std::runtime_error("the render was cancelled");
        case RenderOutcome::Status::Failed:
            if (outcome.outOfMemory) throw std::bad_alloc();
            throw std::runtime_error(outcome.message);
    }
    if (!progress.is_none() && shown != 1.0) progress(1.0);
    // The options' warnings first, as brimsol-render gives them before it renders.
    std::vector<std::string> warnings = settings.warnings;
    warnings.insert(warnings.end(), outcome.warnings.begin(), outcome.warnings.end());
    return py::make_tuple(samples, warnings);
}

void WriteWave(const std::string& path, const Samples& samples, std::uint32_t sampleRate,
               bool replaceLinkedFile) {
    if (samples.ndim() != 1) throw py::value_error("the samples must be one-dimensional (mono)");
    std::string error;
    bool ok = false;
    {
        py::gil_scoped_release released;
        ok = WriteWave16(path, samples.data(), static_cast<std::size_t>(samples.size()), sampleRate,
                         replaceLinkedFile, error);
    }
    if (!ok) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

py::tuple Report(const Samples& samples, std::uint32_t sampleRate) {
    if (samples.ndim() != 1) throw py::value_error("the samples must be one-dimensional (mono)");
    std::string error, text;
    {
        py::gil_scoped_release released;
        text =
            ReportText(samples.data(), static_cast<std::size_t>(samples.size()), sampleRate, error);
    }
    return py::make_tuple(text, error);
}

}  // namespace

PYBIND11_MODULE(_brimsol, m) {
    m.doc() = "The engine of Brimsol; use the module brimsol, which wraps this one.";
    m.attr("VERSION") = BRIMSOL_VERSION;
    m.attr("COLUMN_COUNT") = ColumnCount();
    m.attr("HARMONIC_COUNT") = HarmonicCount();
    m.attr("MAX_WAVE16_SAMPLES") = MaxWave16Samples();
    m.def("header_text", &HeaderText);
    m.def("setting_names", &SettingNames);
    m.def("check_cell", &CheckCell, py::arg("row"), py::arg("column"), py::arg("text"));
    m.def("numbers_from_texts", &NumbersFromTexts);
    m.def("read_table", [](const std::string& path) { return FromTableRead(ReadTable(path)); });
    m.def("parse_table", [](const std::string& text, const std::string& name) {
        return FromTableRead(ParseTable(text, name));
    });
    m.def("format_table", [](Rows rows, const SettingsTuple& settings) {
        return py::bytes(FormatTable(ToTableText(std::move(rows), settings)));
    });
    m.def("write_table", [](Rows rows, const SettingsTuple& settings, const std::string& path,
                            bool replaceLinkedFile) {
        std::string error;
        if (!WriteTable(ToTableText(std::move(rows), settings), path, replaceLinkedFile, error)) {
            PyErr_SetString(PyExc_OSError, error.c_str());
            throw py::error_already_set();
        }
    });
    m.def(
        "rebase_names", [](Rows rows, const std::string& oldFolder, const std::string& newFolder) {
            return DecodedRows(RebaseNames(ToTableText(std::move(rows), {}), oldFolder, newFolder));
        });
    m.def("check_field", [](int kind, const std::string& text) {
        const FieldValue v = CheckField(kind, text);
        return py::make_tuple(v.ok, v.number, v.integer, v.message, v.ignoredTextWarning);
    });
    m.def("render", &Render, py::arg("rows"), py::arg("settings"), py::arg("duration"),
          py::arg("harmonic_n"), py::arg("volume_adjust"), py::arg("table_name"), py::arg("folder"),
          py::arg("progress"));
    m.def("write_wave16", &WriteWave, py::arg("path"), py::arg("samples"), py::arg("sample_rate"),
          py::arg("replace_linked"));
    m.def("report_text", &Report, py::arg("samples"), py::arg("sample_rate"));
}
