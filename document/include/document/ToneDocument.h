// A tone table file as a document, without a window: the table, the settings as the file
// holds them (texts, as the fields of the dialog show them), the file's path and folder, and
// the identity of the file as last read or written, so that a change by another program and
// an output that would overwrite the table itself can both be told. Both programs turn the
// settings into render settings here and nowhere else. Paths are the system's own bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/SafeFile.h"
#include "job/JobTypes.h"
#include "table/TableSettings.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"
#include "table/WaveFileNames.h"

namespace brimsol {

/// The identity of a file at one moment: what tells it from another file at the same path
/// (device and inode: a save by rename is another file) and from its own older contents
/// (size and modification time, to the nanosecond).
struct FileIdentity {
    bool exists = false;
    bool regular = false;  // a regular file (links followed)
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    /// The file at `path` now, links followed; `exists` false when there is none.
    static FileIdentity Of(const std::string& path);
    /// The file open at descriptor `fd` (standard input, for a table read from a pipe).
    static FileIdentity OfDescriptor(int fd);

    bool operator==(const FileIdentity&) const = default;
};

/// True when `path` names the regular file `file` (same device and inode), whatever the way:
/// a symbolic link, another hard link, another spelling of the path. False when `path` names
/// nothing or `file` is no regular file (a pipe is never overwritten by a rename).
bool NamesFile(const FileIdentity& file, const std::string& path);

/// The refusal of an output that is the table itself, the same in both programs: the output
/// file "PATH" is the table file; writing it would destroy the table.
std::string OutputIsTableMessage(const std::string& outputPath);

/// The settings that are checked, in the order they are read and checked: the three numbers
/// of the dialog's fields, then the sound settings.
enum class SettingField {
    Duration,
    HarmonicN,
    VolumeAdjust,
    SampleRate,
    SampleFormat,
    Mix,
    Dither,
    DitherSeed,
    FadeIn,
    FadeOut,
    FadeShape,
};
/// The three numbers of the dialog's fields.
inline constexpr SettingField kSettingFields[] = {SettingField::Duration, SettingField::HarmonicN,
                                                  SettingField::VolumeAdjust};
/// The sound settings.
inline constexpr SettingField kSoundSettingFields[] = {
    SettingField::SampleRate, SettingField::SampleFormat, SettingField::Mix,
    SettingField::Dither,     SettingField::DitherSeed,   SettingField::FadeIn,
    SettingField::FadeOut,    SettingField::FadeShape};

/// The refusals of TPDF dither where it has no place.
inline constexpr char kMsgDitherNeedsPreciseMix[] =
    "TPDF dither needs the precise mix; the classic mix rounds after every partial.";
inline constexpr char kMsgNoDitherForFloat[] =
    "TPDF dither is for 16-bit and 24-bit samples; the 32-bit float format takes none.";

/// The setting's name in a table file ("Duration (in seconds)").
const char* SettingName(SettingField field);

/// Texts that stand in for the file's settings (brimsol-render's options); an empty optional
/// leaves the file's own.
struct SettingOverrides {
    std::optional<std::string> duration;
    std::optional<std::string> harmonicN;
    std::optional<std::string> volumeAdjust;
    std::optional<std::string> sampleRate{};
    std::optional<std::string> sampleFormat{};
    std::optional<std::string> mix{};
    std::optional<std::string> dither{};
    std::optional<std::string> ditherSeed{};
    std::optional<std::string> fadeIn{};
    std::optional<std::string> fadeOut{};
    std::optional<std::string> fadeShape{};
};

/// One setting whose text did not pass its check, or whose number was read with text after it
/// dropped.
struct SettingNote {
    SettingField field = SettingField::Duration;
    bool fromOverride = false;  // the text came from the overrides, not the document
    std::string text;           // the text as given
    std::string message;        // the check's message, or the ignored-text warning
    /// The text passed its own check; the settings in force together were refused.
    bool combination = false;
};

/// The settings checked: the render settings when every text passes.
struct SettingsCheck {
    bool ok = false;
    MakeWaveSettings settings;  // the defaults where a check failed
    bool playWaveFile = true;
    /// Every failing setting in field order; the first is the one a program names.
    std::vector<SettingNote> errors;
    /// Every setting read with text after its number dropped ("1,5" is read as 1).
    std::vector<SettingNote> warnings;
};

class ToneDocument {
public:
    /// The start-up document: the start-up table, no settings (the defaults apply), no file.
    ToneDocument();

    /// The start-up defaults: 1 s, N = 1, volume adjustment 1, Play Wave File on.
    static constexpr double kDefaultDuration = 1.0;
    static constexpr std::int32_t kDefaultHarmonicN = 1;
    static constexpr double kDefaultVolumeAdjust = 1.0;
    static constexpr bool kDefaultPlayWaveFile = true;

    const ToneTable& Table() const { return m_table; }
    void SetTable(ToneTable table) { m_table = std::move(table); }
    /// The settings as the file holds them (or as the fields were last handed in).
    const TableSettings& Settings() const { return m_settings; }
    void SetSettings(const TableSettings& settings) { m_settings = settings; }
    /// Takes the settings that the dialog's fields hold (duration, harmonic number N, volume
    /// adjustment, Play Wave File) from `fields`; the sound settings stay the document's.
    void SetFieldSettings(const TableSettings& fields) {
        m_settings.duration = fields.duration;
        m_settings.harmonicN = fields.harmonicN;
        m_settings.volumeAdjust = fields.volumeAdjust;
        m_settings.playWaveFile = fields.playWaveFile;
    }
    /// The text a field shows for `field`: the document's, or the default's when it has none.
    std::string SettingText(SettingField field) const;
    /// The document's Play Wave File, or the default.
    bool PlayWaveFile() const { return m_settings.playWaveFile.value_or(kDefaultPlayWaveFile); }

    /// The table file's path as it was given to Load or Save; empty for a table never saved.
    const std::string& Path() const { return m_path; }
    bool HasFile() const { return !m_path.empty(); }
    /// The folder that relative wave file names resolve against: the file's folder (empty for
    /// a bare file name, and for a document without a file: the current folder).
    std::string Folder() const;
    /// The file's identity as last read or written; `exists` false without a file.
    const FileIdentity& Identity() const { return m_identity; }

    /// Back to the start-up document.
    void Reset();

    struct LoadResult {
        bool ok = false;
        std::string error;  // names the file and the reason, as ReadToneTableCsv words it
        /// The file cells whose files are missing beside the table.
        std::vector<MissingWaveFile> missingFiles;
    };
    /// Reads the table file at `path`; the document then is that file's. A table of the header
    /// row alone gets one "blank" row to grow from; an empty setting counts as not given. A
    /// refused file leaves the document as it was. Never throws.
    LoadResult Load(const std::string& path);
    /// The same from a text that no file holds (standard input): the document has no file
    /// then; `name` labels the errors.
    LoadResult LoadText(const std::string& text, const std::string& name);

    struct SaveResult {
        bool ok = false;
        std::string error;  // the reason, without the path
        /// Set when the first setting failed its check: nothing was written.
        std::optional<SettingNote> badSetting;
        /// True when the relative wave file names were rewritten for a new folder.
        bool rebased = false;
        /// Where the folder changed: the file cells whose files are missing beside the table.
        std::vector<MissingWaveFile> missingFiles;
    };
    /// Writes the settings, their values as checked ("2s" as "2"), and the table to `path`,
    /// safely, and makes it the document's file. Relative wave file names are rewritten to
    /// name the same files from the new folder (the folders compared with their links
    /// resolved, as the system resolves ".."); the rows that growth added at the end are left
    /// out, all but one. A setting that fails its check, or a failed write, leaves the file and
    /// the document as they were. Never throws.
    SaveResult Save(const std::string& path, const SafeFileOptions& options = {});

    /// The table with every file cell resolved against Folder().
    ToneTable Resolved() const;

    /// The settings checked, each text in turn: the override where one is given, else the
    /// document's, else the default. The one home of the defaults and of turning the settings'
    /// texts into render settings. A document's empty text fails as an empty field does (an
    /// empty sound setting counts as not given). Then the settings in force are checked
    /// together: TPDF dither with the classic mix or the float format is an error of Dither;
    /// a dither seed without dither is accepted and has no effect.
    SettingsCheck CheckedSettings(const SettingOverrides& overrides = {}) const;

    /// True when the document has a file and the file at its path is no longer the one last
    /// read or written: changed, replaced (a save by rename) or gone.
    bool ChangedOnDisk() const;
    /// True when `path` names the document's own file, by any path or link: the file at its
    /// path, or the file last read or written there wherever it was moved.
    bool IsOwnFile(const std::string& path) const;

private:
    /// The document becomes `read`'s table and settings, of the file at `path` (none when
    /// empty) with `identity`; a refused read leaves it as it was.
    LoadResult Take(CsvReadResult read, const std::string& path, const FileIdentity& identity);

    ToneTable m_table;
    TableSettings m_settings;
    std::string m_path;
    FileIdentity m_identity;
};

}  // namespace brimsol
