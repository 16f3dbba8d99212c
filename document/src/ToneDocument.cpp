/*
 * Loads a tone table into the document, checks and writes its settings, and compares the file on
 * disk with the one last read or written. Load and LoadText both go through Take, which replaces
 * the table, settings, path and identity only after a successful read. Save first runs
 * CheckedSettings and writes only the checked values: the sound settings only where they differ
 * from their defaults, and wave file names rebased to the new folder. Only after the write
 * succeeds does it take the new path and the new FileIdentity, which ChangedOnDisk and IsOwnFile
 * later compare with the file now at the path. TextOf lets one loop read a setting from either
 * TableSettings or SettingOverrides.
 */
#include "document/ToneDocument.h"

#include <sys/stat.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "files/MessageText.h"
#include "job/DialogFields.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

// A stat result always means the file exists. The time is kept to the nanosecond so that two
// writes within the same second still give different identities.
FileIdentity IdentityOf(const struct stat& status) {
    FileIdentity identity;
    identity.exists = true;
    identity.regular = S_ISREG(status.st_mode);
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return identity;
}

// Both kinds of holder of the settings' texts have the same members.
template <typename Texts>
const std::optional<std::string>& TextOf(const Texts& texts, SettingField field) {
    // Returns a reference into `texts`, so the holder must outlive the reference. FadeShape leaves
    // the switch and is handled by the return below, which also serves any value outside the enum.
    switch (field) {
        case SettingField::Duration:
            return texts.duration;
        case SettingField::HarmonicN:
            return texts.harmonicN;
        case SettingField::VolumeAdjust:
            return texts.volumeAdjust;
        case SettingField::SampleRate:
            return texts.sampleRate;
        case SettingField::SampleFormat:
            return texts.sampleFormat;
        case SettingField::Mix:
            return texts.mix;
        case SettingField::Dither:
            return texts.dither;
        case SettingField::DitherSeed:
            return texts.ditherSeed;
        case SettingField::FadeIn:
            return texts.fadeIn;
        case SettingField::FadeOut:
            return texts.fadeOut;
        case SettingField::FadeShape:
            break;
    }
    return texts.fadeShape;
}

const std::optional<std::string>& HeldText(const TableSettings& settings, SettingField field) {
    return TextOf(settings, field);
}

const std::optional<std::string>& OverrideText(const SettingOverrides& overrides,
                                               SettingField field) {
    return TextOf(overrides, field);
}

// The sound settings' defaults as their records write them.
constexpr char kDefaultSampleRateText[] = "96000";
constexpr char kDefaultSampleFormatText[] = "16-bit";
constexpr char kDefaultMixText[] = "classic";
constexpr char kDefaultDitherText[] = "none";
constexpr char kDefaultDitherSeedText[] = "1";
constexpr char kDefaultFadeText[] = "0";
constexpr char kDefaultFadeShapeText[] = "raised cosine";

// The three field defaults are made with the same formatting that Save uses for checked values, so
// a default shows as Save would write it. The sound defaults are the literal texts that their
// records use.
std::string DefaultText(SettingField field) {
    switch (field) {
        case SettingField::Duration:
            return FormatFieldNumber(ToneDocument::kDefaultDuration);
        case SettingField::HarmonicN:
            return std::to_string(ToneDocument::kDefaultHarmonicN);
        case SettingField::VolumeAdjust:
            return FormatFieldNumber(ToneDocument::kDefaultVolumeAdjust);
        case SettingField::SampleRate:
            return kDefaultSampleRateText;
        case SettingField::SampleFormat:
            return kDefaultSampleFormatText;
        case SettingField::Mix:
            return kDefaultMixText;
        case SettingField::Dither:
            return kDefaultDitherText;
        case SettingField::DitherSeed:
            return kDefaultDitherSeedText;
        case SettingField::FadeIn:
        case SettingField::FadeOut:
            return kDefaultFadeText;
        case SettingField::FadeShape:
            break;
    }
    return kDefaultFadeShapeText;
}

// These are indexed by the check's integer and by the enums' underlying values in
// PutSoundSettings. Their order must therefore follow SampleFormat, SoundMix, the dither value 0/1
// and FadeShape.
constexpr const char* kFormatTexts[] = {"16-bit", "24-bit", "32-bit float"};
constexpr const char* kMixTexts[] = {"classic", "precise"};
constexpr const char* kDitherTexts[] = {"none", "TPDF"};
constexpr const char* kFadeShapeTexts[] = {"raised cosine", "linear"};

// Checks one sound setting's text and takes its value into `settings`; `readAs` is the value
// as read, in the form its record writes it.
FieldCheck CheckSoundSetting(SettingField field, const std::string& text,
                             MakeWaveSettings& settings, std::string& readAs) {
    // The named settings set `readAs` only on success; the numeric ones set it from the check even
    // when it fails. CheckedSettings compares `readAs` with the text only for the two fades.
    FieldCheck check;
    switch (field) {
        case SettingField::SampleRate:
            check = CheckSampleRateField(text);
            if (check.ok) settings.sampleRate = static_cast<std::uint32_t>(check.integer);
            readAs = std::to_string(check.integer);
            break;
        case SettingField::SampleFormat:
            check = CheckSampleFormatField(text);
            if (check.ok) settings.format = static_cast<SampleFormat>(check.integer);
            if (check.ok) readAs = kFormatTexts[check.integer];
            break;
        case SettingField::Mix:
            check = CheckMixField(text);
            if (check.ok) settings.mix = static_cast<SoundMix>(check.integer);
            if (check.ok) readAs = kMixTexts[check.integer];
            break;
        case SettingField::Dither:
            check = CheckDitherField(text);
            // Check integer 1 means TPDF and 0 means none, matching kDitherTexts.
            if (check.ok) settings.dither = check.integer == 1;
            if (check.ok) readAs = kDitherTexts[check.integer];
            break;
        case SettingField::DitherSeed:
            check = CheckDitherSeedField(text);
            if (check.ok) settings.ditherSeed = static_cast<std::uint32_t>(check.number);
            readAs = FormatFieldNumber(check.number);
            break;
        case SettingField::FadeIn:
            check = CheckFadeField(text);
            if (check.ok) settings.fadeInMs = check.number;
            readAs = FormatFieldNumber(check.number);
            break;
        case SettingField::FadeOut:
            check = CheckFadeField(text);
            if (check.ok) settings.fadeOutMs = check.number;
            readAs = FormatFieldNumber(check.number);
            break;
        case SettingField::FadeShape:
            check = CheckFadeShapeField(text);
            if (check.ok) settings.fadeShape = static_cast<FadeShape>(check.integer);
            if (check.ok) readAs = kFadeShapeTexts[check.integer];
            break;
        // The three field numbers are checked in CheckedSettings itself and never reach this
        // switch with effect.
        case SettingField::Duration:
        case SettingField::HarmonicN:
        case SettingField::VolumeAdjust:
            break;
    }
    return check;
}

// The sound settings of `settings` as the records write them, each only where it differs from
// its default, so that a table without them is written as before.
void PutSoundSettings(const MakeWaveSettings& settings, TableSettings& texts) {
    // A setting equal to the default-constructed value leaves its member untouched, so `texts`
    // must start empty, as Save's fresh TableSettings does. A table whose sound settings are all
    // defaults then gets no sound records at all.
    const MakeWaveSettings defaults;
    if (settings.sampleRate != defaults.sampleRate)
        texts.sampleRate = std::to_string(settings.sampleRate);
    if (settings.format != defaults.format)
        texts.sampleFormat = kFormatTexts[static_cast<int>(settings.format)];
    if (settings.mix != defaults.mix) texts.mix = kMixTexts[static_cast<int>(settings.mix)];
    if (settings.dither != defaults.dither) texts.dither = kDitherTexts[settings.dither ? 1 : 0];
    if (settings.ditherSeed != defaults.ditherSeed)
        texts.ditherSeed = std::to_string(settings.ditherSeed);
    if (settings.fadeInMs != defaults.fadeInMs) texts.fadeIn = FormatFieldNumber(settings.fadeInMs);
    if (settings.fadeOutMs != defaults.fadeOutMs)
        texts.fadeOut = FormatFieldNumber(settings.fadeOutMs);
    if (settings.fadeShape != defaults.fadeShape)
        texts.fadeShape = kFadeShapeTexts[static_cast<int>(settings.fadeShape)];
}

// A file's empty value is no value: the default applies, as for a missing record.
void DropEmptySettings(TableSettings& settings) {
    // Covers all eleven text members; playWaveFile is not a text and is not touched. Only Take
    // calls this, so an empty text handed in through SetSettings stays and fails its check as an
    // empty field does.
    for (std::optional<std::string>* text :
         {&settings.duration, &settings.harmonicN, &settings.volumeAdjust, &settings.sampleRate,
          &settings.sampleFormat, &settings.mix, &settings.dither, &settings.ditherSeed,
          &settings.fadeIn, &settings.fadeOut, &settings.fadeShape}) {
        // An empty value read from the file, such as a record "Duration," with nothing after it,
        // becomes unset, so CheckedSettings skips it and the default stands.
        if (*text && (*text)->empty()) text->reset();
    }
}

// A folder with its links resolved, as the system resolves ".." in a name below it; as an
// absolute path where it does not exist.
std::filesystem::path Physical(const std::string& folder) {
    // An empty folder means the current folder. canonical resolves links but fails for a folder
    // that does not exist, and then the absolute, lexically normalized path is used instead.
    std::error_code ec;
    const std::filesystem::path base =
        folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder);
    std::filesystem::path canonical = std::filesystem::canonical(base, ec);
    if (!ec) return canonical;
    return std::filesystem::absolute(base, ec).lexically_normal();
}

// Unlike Physical, this does not resolve links. Two spellings of one folder through a link
// therefore count as a move, but the rebase uses physical folders, so the table comes out equal
// and `rebased` stays false.
std::filesystem::path AbsoluteFolder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path base =
        folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder);
    return std::filesystem::absolute(base, ec).lexically_normal();
}

}  // namespace

FileIdentity FileIdentity::Of(const std::string& path) {
    struct stat status {};
    // An empty path skips stat. A failed stat, whether for a missing file or a refused access,
    // gives the default identity with `exists` false.
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return {};
    return IdentityOf(status);
}

FileIdentity FileIdentity::OfDescriptor(int fd) {
    struct stat status {};
    // For standard input fed by a pipe, `regular` is false, so NamesFile never matches it.
    if (::fstat(fd, &status) != 0) return {};
    return IdentityOf(status);
}

bool NamesFile(const FileIdentity& file, const std::string& path) {
    // Only device and inode are compared, so the same file with new contents still matches, while
    // a copy saved by rename at the same path does not.
    if (!file.exists || !file.regular) return false;
    const FileIdentity other = FileIdentity::Of(path);
    return other.exists && other.device == file.device && other.inode == file.inode;
}

std::string OutputIsTableMessage(const std::string& outputPath) {
    // MessageText escapes control bytes and shortens a long path, so the path cannot break the
    // terminal or the message box.
    return "the output file \"" + MessageText(outputPath) +
           "\" is the table file; writing it would destroy the table";
}

// Has the same shape as TextOf: FadeShape is handled by the return after the switch.
const char* SettingName(SettingField field) {
    switch (field) {
        case SettingField::Duration:
            return kSettingDuration;
        case SettingField::HarmonicN:
            return kSettingHarmonicN;
        case SettingField::VolumeAdjust:
            return kSettingVolumeAdjust;
        case SettingField::SampleRate:
            return kSettingSampleRate;
        case SettingField::SampleFormat:
            return kSettingSampleFormat;
        case SettingField::Mix:
            return kSettingMix;
        case SettingField::Dither:
            return kSettingDither;
        case SettingField::DitherSeed:
            return kSettingDitherSeed;
        case SettingField::FadeIn:
            return kSettingFadeIn;
        case SettingField::FadeOut:
            return kSettingFadeOut;
        case SettingField::FadeShape:
            break;
    }
    return kSettingFadeShape;
}

ToneDocument::ToneDocument() = default;

// Assigning a fresh document clears the table, settings, path and identity in one step, with no
// member forgotten.
void ToneDocument::Reset() {
    *this = ToneDocument();
}

std::string ToneDocument::SettingText(SettingField field) const {
    // A held text that is empty is shown as empty, not as the default; only a missing text takes
    // the default.
    return HeldText(m_settings, field).value_or(DefaultText(field));
}

std::string ToneDocument::Folder() const {
    // Example: "/a/tones.csv" gives "/a", while "tones.csv" gives "", which the callers take as
    // the current folder.
    return std::filesystem::path(m_path).parent_path().string();
}

ToneDocument::LoadResult ToneDocument::Load(const std::string& path) {
    // The identity is taken before the file is read: a change in between then shows as a
    // change on disk, never the other way round.
    const FileIdentity identity = FileIdentity::Of(path);
    return Take(ReadToneTableCsv(path), path, identity);
}

ToneDocument::LoadResult ToneDocument::LoadText(const std::string& text, const std::string& name) {
    // The empty path and the default identity leave the document without a file: HasFile is false,
    // ChangedOnDisk is false and Folder is the current folder.
    return Take(ParseToneTableCsv(text, name), {}, {});
}

ToneDocument::LoadResult ToneDocument::Take(CsvReadResult read, const std::string& path,
                                            const FileIdentity& identity) {
    LoadResult result;
    // A refused read returns before any member is assigned, so the document keeps its previous
    // state.
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    try {
        // A table of the header row alone gets one "blank" row, so that a grid has a cell to
        // select and grow from; a trailing "blank" row renders nothing.
        if (read.table.RowCount() == 1) read.table.OnSelectionChanged(0);
        DropEmptySettings(read.settings);
        m_table = std::move(read.table);
        m_settings = read.settings;
        m_path = path;
        m_identity = identity;
    } catch (const std::bad_alloc&) {
        result.error = kMsgOutOfMemory;
        return result;
    }
    result.ok = true;
    // The missing wave files are the reader's findings, handed through unchanged.
    result.missingFiles = std::move(read.missingFiles);
    return result;
}

ToneDocument::SaveResult ToneDocument::Save(const std::string& path,
                                            const SafeFileOptions& options) {
    SaveResult result;
    try {
        // Checks with no overrides, so only the document's own texts count. Only the first error
        // is reported, and nothing is written.
        const SettingsCheck check = CheckedSettings();
        if (!check.ok) {
            result.badSetting = check.errors.front();
            result.error = check.errors.front().message;
            return result;
        }
        TableSettings settings;
        // Writes the values as checked, so a held "2s" is written as "2". playWaveFile is written
        // resolved, so a missing one is written as the default, on.
        settings.duration = FormatFieldNumber(check.settings.duration);
        settings.harmonicN = std::to_string(check.settings.harmonicN);
        settings.volumeAdjust = FormatFieldNumber(check.settings.volumeAdjust);
        settings.playWaveFile = check.playWaveFile;
        PutSoundSettings(check.settings, settings);

        const std::string newFolder = std::filesystem::path(path).parent_path().string();
        // For a document without a file, Folder() is empty and Physical takes the current folder
        // as the old one.
        ToneTable table =
            RebaseWaveFileNames(m_table, Physical(Folder()).string(), Physical(newFolder).string());
        // Only the written copy is trimmed to RowCountToSave, so the rows added by growth stay in
        // memory for the grid.
        ToneTable written = table;
        written.SetRowCount(RowCountToSave(written));
        // A failed write returns here, before any member is assigned, so the document stays as it
        // was.
        if (!WriteToneTableCsv(written, settings, path, result.error, options)) return result;

        // A first save always counts as a move. Otherwise only a different absolute folder does,
        // and without a move the table in memory is kept.
        const bool moved = !HasFile() || AbsoluteFolder(Folder()) != AbsoluteFolder(newFolder);
        m_path = path;
        // The identity is taken after the write, so the file just written is not seen as changed
        // on disk. The normalized texts also replace the held ones.
        m_identity = FileIdentity::Of(path);
        m_settings = settings;
        if (moved) {
            // Compares the tables before the move, while `m_table` still holds the old names.
            result.rebased = !(table == m_table);
            m_table = std::move(table);
            // Must come after `m_path` is assigned, so that Folder() is already the new folder.
            result.missingFiles = FindMissingWaveFiles(m_table, Folder());
        }
        result.ok = true;
    } catch (const std::bad_alloc&) {
        result.error = kMsgOutOfMemory;
    }
    return result;
}

ToneTable ToneDocument::Resolved() const {
    return ResolveWaveFileNames(m_table, Folder());
}

SettingsCheck ToneDocument::CheckedSettings(const SettingOverrides& overrides) const {
    // The sound settings start at MakeWaveSettings' own defaults; only the three field numbers
    // need to be set here. There is no override for Play Wave File.
    SettingsCheck result;
    result.settings.duration = kDefaultDuration;
    result.settings.harmonicN = kDefaultHarmonicN;
    result.settings.volumeAdjust = kDefaultVolumeAdjust;
    result.playWaveFile = PlayWaveFile();
    for (const SettingField field : kSettingFields) {
        const std::optional<std::string>& given = OverrideText(overrides, field);
        // An override wins even when it is empty: an override "" is checked and fails as an empty
        // field does, rather than leaving the document's text in force.
        const std::optional<std::string>& held = given ? given : HeldText(m_settings, field);
        if (!held) continue;  // the default stands
        FieldCheck check;
        std::string readAs;
        switch (field) {
            case SettingField::Duration:
                check = CheckDurationField(*held);
                if (check.ok) result.settings.duration = check.number;
                readAs = FormatFieldNumber(check.number);
                break;
            case SettingField::HarmonicN:
                check = CheckHarmonicNField(*held);
                if (check.ok) result.settings.harmonicN = check.integer;
                readAs = std::to_string(check.integer);
                break;
            case SettingField::VolumeAdjust:
                check = CheckVolumeAdjustField(*held);
                if (check.ok) result.settings.volumeAdjust = check.number;
                readAs = FormatFieldNumber(check.number);
                break;
            default:  // the sound settings, below
                break;
        }
        SettingNote note{field, given.has_value(), *held, {}, false};
        // A failed field keeps its default in `settings`, and the loop goes on, so every failing
        // field is collected in field order.
        if (!check.ok) {
            note.message = check.message;
            result.errors.push_back(std::move(note));
            continue;
        }
        // An empty warning means the text matched its reading. For example, "1,5" read as 1 gives
        // a warning.
        note.message = IgnoredTextWarning(*held, readAs);
        if (!note.message.empty()) result.warnings.push_back(std::move(note));
    }
    // The sound settings read whole texts (a name, or an integer) but for the fades, which
    // are numbers as the duration is.
    std::optional<SettingNote> ditherNote;
    // CheckSoundSetting writes each passed value straight into `result.settings`.
    for (const SettingField field : kSoundSettingFields) {
        const std::optional<std::string>& given = OverrideText(overrides, field);
        const std::optional<std::string>& held = given ? given : HeldText(m_settings, field);
        if (!held) continue;
        std::string readAs;
        const FieldCheck check = CheckSoundSetting(field, *held, result.settings, readAs);
        SettingNote note{field, given.has_value(), *held, {}, false};
        if (!check.ok) {
            note.message = check.message;
            result.errors.push_back(std::move(note));
            continue;
        }
        // Only the fades can carry extra text after a number; the other sound settings read the
        // whole text and fail on anything extra instead.
        if (field == SettingField::FadeIn || field == SettingField::FadeOut) {
            note.message = IgnoredTextWarning(*held, readAs);
            if (!note.message.empty()) result.warnings.push_back(note);
        }
        // Keeps the dither note so that a combination error names Dither and whether its text came
        // from an override.
        if (field == SettingField::Dither) ditherNote = note;
    }
    // Runs only when every text passed. The mix is tested first: with the classic mix and the
    // 32-bit float format together, the message is the one about the mix; with the precise mix and
    // 32-bit float, it is the one about the format.
    if (result.errors.empty() && result.settings.dither &&
        (result.settings.mix != SoundMix::Precise ||
         result.settings.format == SampleFormat::Float32)) {
        SettingNote note = *ditherNote;
        note.combination = true;
        note.message = result.settings.mix != SoundMix::Precise ? kMsgDitherNeedsPreciseMix
                                                                : kMsgNoDitherForFloat;
        result.errors.push_back(std::move(note));
    }
    // Even when `ok` is false, `settings` is filled, with defaults in place of the failed values.
    result.ok = result.errors.empty();
    return result;
}

bool ToneDocument::ChangedOnDisk() const {
    // All identity fields are compared: a rewrite that changes only the modification time counts
    // as a change, and a file that is gone has `exists` false and so differs too.
    return HasFile() && !(FileIdentity::Of(m_path) == m_identity);
}

bool ToneDocument::IsOwnFile(const std::string& path) const {
    // The file now at the document's path, and the one last read or written there, which
    // another program may have moved elsewhere.
    return HasFile() && (NamesFile(FileIdentity::Of(m_path), path) || NamesFile(m_identity, path));
}

}  // namespace brimsol
