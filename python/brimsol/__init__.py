"""Brimsol's additive tone engine for Python: tone tables, renders and wave files.

The same engine as the programs ``brimsol`` and ``brimsol-render``, with numpy arrays in
and out: ``render`` gives exactly the samples of the data chunk that ``brimsol-render``
writes for the same table and settings, bit for bit.

    import brimsol
    table = brimsol.Table.read("chord.csv")
    samples = brimsol.render(table, duration=2.5)      # numpy int16, 96000 per second
    brimsol.write_wave("chord.wav", samples)
    brimsol.report(samples)["peak_dbfs"]

A table is a list of rows (``Row``), one voice each: a main frequency and volume, the
amplitudes of 24 further harmonics, the start phases of all 25 partials and optionally
wave files for the shape, the amplitude modulation (AM) and the frequency modulation (FM).
Every cell passes the check the programs apply to a table file, or raises ``ValueError``
with the program's message. Warnings (a named wave file that gives no samples, a source
that is not 16-bit PCM) are issued as ``BrimsolWarning``; ``strict=True`` raises them.
"""

import decimal
import math
import numbers
import os
import warnings

import numpy as np

from . import _brimsol as _core

__all__ = [
    "BrimsolWarning", "Row", "Table", "render", "write_wave", "report",
    "SAMPLE_RATE", "HARMONIC_COUNT", "COLUMN_COUNT", "HEADERS", "WAVE_FORMATS",
]

#: The version of Brimsol that the module belongs to.
__version__ = _core.VERSION
#: Samples per second of every render.
SAMPLE_RATE = 96000
#: Partials of a voice: the main one and 24 harmonics.
HARMONIC_COUNT = _core.HARMONIC_COUNT
#: Columns of a table row.
COLUMN_COUNT = _core.COLUMN_COUNT
#: The header texts of the columns, "Wave file name" to "phase 25".
HEADERS = tuple(_core.header_text(c) for c in range(COLUMN_COUNT))
#: The sample formats that render gives and write_wave writes, by the names of the table
#: file's "Sample format" record, with the numpy type of their samples.
WAVE_FORMATS = {"16-bit": np.dtype(np.int16)}
# Other forms of the names that the programs take: "16" for "16-bit", any letter case.
_FORMAT_FORMS = {"16": "16-bit"}


def _format_name(format, what):
    """The name in WAVE_FORMATS of `format` in any of the programs' forms."""
    if isinstance(format, str):
        name = format.strip().lower()
        name = _FORMAT_FORMS.get(name, name)
        for known in WAVE_FORMATS:
            if known.lower() == name:
                return known
    raise ValueError("format %r is not one that is %s; the formats are: %s"
                     % (format, what, ", ".join(WAVE_FORMATS)))

_COL_SHAPE, _COL_VOLUME, _COL_AM, _COL_FM, _COL_FREQUENCY, _COL_FIRST_HARMONIC = range(6)
# Main Volume, then "harmonic 2" to "harmonic 25": the amplitudes of partials 1 to 25.
_AMPLITUDE_COLUMNS = [_COL_VOLUME] + [_COL_FIRST_HARMONIC + k - 2
                                      for k in range(2, HARMONIC_COUNT + 1)]
_PHASE_COLUMNS = [_COL_FIRST_HARMONIC + HARMONIC_COUNT + k - 2
                  for k in range(1, HARMONIC_COUNT + 1)]
_DURATION, _HARMONIC_N, _VOLUME_ADJUST = range(3)
_SETTING_NAMES = tuple(_core.setting_names())


class BrimsolWarning(UserWarning):
    """A warning of the engine, in the words of brimsol-render; raised with strict=True."""


def _encoded(text):
    # The engine takes the file's own bytes; lone surrogates stand for undecodable ones.
    return text.encode("utf-8", "surrogateescape")


def _path_bytes(path):
    return os.fsencode(os.fspath(path))


def _issue(messages, strict, stacklevel=3):
    if not messages:
        return
    if strict:
        raise BrimsolWarning("\n".join(messages))
    for message in messages:
        warnings.warn(message, BrimsolWarning, stacklevel=stacklevel)


def _cell_number_text(value):
    """The text a cell holds for a number: plain digits (no exponent), shortest exact form."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Real, np.number)):
        raise TypeError("a number cell takes a number or its text, not %s"
                        % type(value).__name__)
    x = float(value)
    if x == 0.0:
        return "0"
    if not math.isfinite(x):
        return repr(x)
    text = repr(x)
    if "e" in text or "E" in text:
        text = format(decimal.Decimal(text), "f")
    if text.endswith(".0"):
        text = text[:-2]
    return text


def _setting_text(keyword, value, integer=False):
    """The text of a setting given as a number or as text, as an option would give it."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        raise TypeError("%s takes a number, not a bool" % keyword)
    if integer:
        if not isinstance(value, (numbers.Integral, np.integer)):
            raise TypeError("%s takes an integer or its text, not %s"
                            % (keyword, type(value).__name__))
        return str(int(value))
    if not isinstance(value, (numbers.Real, np.number)):
        raise TypeError("%s takes a number or its text, not %s" % (keyword, type(value).__name__))
    return repr(float(value))


def _checked_cell(row, column, text):
    if not isinstance(text, str):
        raise TypeError("column %r takes text, not %s" % (HEADERS[column], type(text).__name__))
    message = _core.check_cell(row, column, _encoded(text))
    if message:
        raise ValueError(message)
    return text


class Row:
    """One voice of a table: its 54 cells as text, with named views of them.

    ``shape`` is the "Wave file name" ("sine.wav" for sine partials, "blank" for a row that
    is not rendered at the end of a table, or a wave file whose samples are one cycle),
    ``am`` and ``fm`` the modulation files ("" for none), ``frequency`` the main frequency in
    Hz, ``volume`` the main partial's amplitude, ``amplitudes`` the amplitudes of all 25
    partials (``amplitudes[0]`` is ``volume``) and ``phases`` their start phases in radians.
    Numbers are read as the renderer reads them (an empty cell is 0); a number set is stored
    as the plain decimal text that gives exactly that number, and each cell must pass the column's check (else
    ValueError with the program's message). Index a row by column number or header text for
    the cell's text: ``row["harmonic 3"]``.
    """

    __slots__ = ("_cells",)

    def __init__(self, shape="sine.wav", frequency=None, volume=None, amplitudes=None,
                 phases=None, am="", fm=""):
        self._cells = [""] * COLUMN_COUNT
        if volume is not None and amplitudes is not None:
            raise TypeError("give the main volume once: as volume or as amplitudes[0]")
        self.shape = shape
        self.am = am
        self.fm = fm
        if frequency is not None:
            self.frequency = frequency
        if amplitudes is not None:
            self.amplitudes = amplitudes
        if volume is not None:
            self.volume = volume
        if phases is not None:
            self.phases = phases

    @classmethod
    def _from_cells(cls, cells):
        row = cls.__new__(cls)
        row._cells = list(cells) + [""] * (COLUMN_COUNT - len(cells))
        return row

    @staticmethod
    def _column(key):
        if isinstance(key, str):
            try:
                return HEADERS.index(key)
            except ValueError:
                raise KeyError(key) from None
        column = int(key)
        if not 0 <= column < COLUMN_COUNT:
            raise IndexError("a row has columns 0 to %d" % (COLUMN_COUNT - 1))
        return column

    def __getitem__(self, key):
        return self._cells[self._column(key)]

    def __setitem__(self, key, text):
        column = self._column(key)
        self._cells[column] = _checked_cell(0, column, text)

    @property
    def cells(self):
        """The 54 cell texts, in column order."""
        return tuple(self._cells)

    def _text_property(column, doc):
        def get(self):
            return self._cells[column]

        def set(self, text):
            self._cells[column] = _checked_cell(0, column, text)
        return property(get, set, doc=doc)

    def _number_property(column, doc):
        def get(self):
            return _core.numbers_from_texts([_encoded(self._cells[column])])[0]

        def set(self, value):
            self._cells[column] = _checked_cell(0, column, _cell_number_text(value))
        return property(get, set, doc=doc)

    def _array_property(columns, doc):
        def get(self):
            array = np.array(_core.numbers_from_texts(
                [_encoded(self._cells[c]) for c in columns]), dtype=np.float64)
            array.flags.writeable = False  # a copy: set the whole array to change the row
            return array

        def set(self, values):
            texts = _array_texts(values, len(columns))
            for c, text in zip(columns, texts):
                _checked_cell(0, c, text)
            for c, text in zip(columns, texts):
                self._cells[c] = text
        return property(get, set, doc=doc)

    shape = _text_property(_COL_SHAPE, "The Wave file name: sine.wav, blank or a wave file.")
    am = _text_property(_COL_AM, "The AM modulation file; empty for none.")
    fm = _text_property(_COL_FM, "The FM modulation file; empty for none.")
    frequency = _number_property(_COL_FREQUENCY, "The main frequency in Hz.")
    volume = _number_property(_COL_VOLUME, "The amplitude of the main partial.")
    amplitudes = _array_property(_AMPLITUDE_COLUMNS,
                                 "The amplitudes of the 25 partials (float64, read-only copy).")
    phases = _array_property(_PHASE_COLUMNS,
                             "The start phases of the 25 partials in radians (float64, "
                             "read-only copy).")
    del _text_property, _number_property, _array_property

    def __eq__(self, other):
        return isinstance(other, Row) and self._cells == other._cells

    def __repr__(self):
        return "Row(shape=%r, frequency=%r, volume=%r, am=%r, fm=%r)" % (
            self.shape, self.frequency, self.volume, self.am, self.fm)


def _array_texts(values, width, first_kept=True):
    """Texts for `width` cells from up to `width` numbers; missing ones are empty (0)."""
    values = np.asarray(values)
    if values.ndim != 1 or values.shape[0] > width:
        raise ValueError("takes at most %d numbers in one dimension" % width)
    texts = [_cell_number_text(v.item() if isinstance(v, np.generic) else v) for v in values]
    # Zeros past the main partial are left empty, as a typed table leaves them.
    texts = [t if (t != "0" or (i == 0 and first_kept)) else "" for i, t in enumerate(texts)]
    return texts + [""] * (width - len(texts))


class _Setting:
    """A setting of the table file as an attribute: None when the file gives none."""

    def __init__(self, kind, keyword, integer=False):
        self.kind, self.keyword, self.integer = kind, keyword, integer

    def __get__(self, table, owner=None):
        if table is None:
            return self
        text = table._settings[self.kind]
        if text is None or text == "":
            return None
        ok, number, integer, message, _ = _core.check_field(self.kind, _encoded(text))
        if not ok:
            raise ValueError("%s: %s: %s" % (table._name(), _SETTING_NAMES[self.kind], message))
        return integer if self.integer else number

    def __set__(self, table, value):
        if value is None:
            table._settings[self.kind] = None
            return
        text = _setting_text(self.keyword, value, self.integer)
        ok, _, _, message, _ = _core.check_field(self.kind, _encoded(text))
        if not ok:
            raise ValueError("%s: %s" % (self.keyword, message))
        table._settings[self.kind] = text


class Table:
    """A tone table: its rows (a list of Row, row 1 first) and the settings its file keeps.

    ``duration`` (seconds, 0.001 to 1000), ``harmonic_n`` (1 to 100), ``volume_adjust``
    (any number) and ``play_wave_file`` are None where the table gives none; a render then
    takes the default (1 s, N = 1, 1) unless a keyword gives the value. ``folder`` is the
    folder that relative wave file names are resolved against (the table file's folder;
    None for the current folder), ``path`` the file the table was read from or written to.
    """

    duration = _Setting(_DURATION, "duration")
    harmonic_n = _Setting(_HARMONIC_N, "harmonic_n", integer=True)
    volume_adjust = _Setting(_VOLUME_ADJUST, "volume_adjust")

    def __init__(self, rows=(), *, duration=None, harmonic_n=None, volume_adjust=None,
                 play_wave_file=None, folder=None):
        self.rows = list(rows)
        for row in self.rows:
            if not isinstance(row, Row):
                raise TypeError("a table's rows are Row objects, not %s" % type(row).__name__)
        self._settings = [None, None, None]
        self._play = None
        self.duration = duration
        self.harmonic_n = harmonic_n
        self.volume_adjust = volume_adjust
        self.play_wave_file = play_wave_file
        self.folder = None if folder is None else os.fspath(folder)
        self.path = None

    @property
    def play_wave_file(self):
        """Whether the desktop program plays the written file; None where not given."""
        return self._play

    @play_wave_file.setter
    def play_wave_file(self, value):
        if value is not None and not isinstance(value, (bool, np.bool_)):
            raise TypeError("play_wave_file takes True, False or None")
        self._play = None if value is None else bool(value)

    def _name(self):
        return os.fsdecode(self.path) if self.path is not None else "table"

    def _engine_rows(self):
        rows = []
        for index, row in enumerate(self.rows, start=1):
            if not isinstance(row, Row):
                raise TypeError("row %d is %s, not a Row" % (index, type(row).__name__))
            rows.append([_encoded(cell) for cell in row._cells])
        return rows

    def _engine_settings(self):
        return tuple(None if s is None else _encoded(s) for s in self._settings) + (self._play,)

    @classmethod
    def _from_engine(cls, rows, settings):
        table = cls()
        table.rows = [Row._from_cells(cells) for cells in rows]
        table._settings = list(settings[:3])
        table._play = settings[3]
        return table

    @classmethod
    def read(cls, path):
        """Reads a table file as the programs do: its settings records, the header, the rows.

        OSError when the file cannot be opened; ValueError with the program's message (file,
        line, row, column and reason) when it is not a table or a cell fails its check.
        Relative wave file names are then resolved against the file's folder.
        """
        os.stat(path)
        table = cls._from_engine(*_core.read_table(_path_bytes(path)))
        table.path = os.fspath(path)
        table.folder = os.path.dirname(os.path.abspath(table.path))
        return table

    @classmethod
    def parse(cls, text, name="table", folder=None):
        """Parses the text (str or bytes) of a table file; `name` labels the errors."""
        data = text if isinstance(text, bytes) else _encoded(text)
        table = cls._from_engine(*_core.parse_table(data, name))
        table.folder = None if folder is None else os.fspath(folder)
        return table

    def to_csv(self):
        """The bytes that write() writes: the settings given, the header, every row."""
        return _core.format_table(self._engine_rows(), self._engine_settings())

    def write(self, path, *, replace_linked=False):
        """Writes the table file at `path`, replacing it safely as the programs save.

        A failed write leaves the old file as it was and raises OSError with the program's
        message. Into another folder, relative wave file names are rewritten so that they
        still name the same files, as Save As does; the table's names, ``path`` and
        ``folder`` then follow the new file. A file with other hard links is refused unless
        `replace_linked` (the other links keep the old contents).
        """
        target = os.fspath(path)
        new_folder = os.path.dirname(os.path.abspath(target))
        old_folder = os.path.abspath(self.folder) if self.folder is not None else os.getcwd()
        rows = self._engine_rows()
        if new_folder != old_folder:
            rows = [[_encoded(c) for c in cells] for cells in
                    _core.rebase_names(rows, _path_bytes(old_folder), _path_bytes(new_folder))]
        _core.write_table(rows, self._engine_settings(), _path_bytes(target), replace_linked)
        if new_folder != old_folder:
            for row, cells in zip(self.rows, rows):
                row._cells = [c.decode("utf-8", "surrogateescape") for c in cells]
        self.path = target
        self.folder = new_folder

    @classmethod
    def from_rows(cls, frequency, amplitudes, phases=None, *, shape="sine.wav", am="", fm="",
                  duration=None, harmonic_n=None, volume_adjust=None, play_wave_file=None,
                  folder=None):
        """A table of R rows from numpy arrays.

        `frequency`: R main frequencies in Hz. `amplitudes`: R rows of up to 25 amplitudes
        (column 0 the main volume, then harmonics 2, 3, ...). `phases`: R rows of up to 25
        start phases in radians, or None. `shape`, `am`, `fm`: one name for every row or a
        sequence of R names. Every cell is checked; ValueError names the first bad one.
        """
        frequency = np.asarray(frequency, dtype=np.float64)
        if frequency.ndim != 1:
            raise ValueError("frequency takes one main frequency per row")
        count = frequency.shape[0]
        amplitudes = np.asarray(amplitudes)
        if amplitudes.ndim == 1 and count == 1:
            amplitudes = amplitudes[np.newaxis, :]
        if amplitudes.ndim != 2 or amplitudes.shape[0] != count:
            raise ValueError("amplitudes takes one row of up to %d amplitudes per row"
                             % HARMONIC_COUNT)
        if phases is not None:
            phases = np.asarray(phases)
            if phases.ndim == 1 and count == 1:
                phases = phases[np.newaxis, :]
            if phases.ndim != 2 or phases.shape[0] != count:
                raise ValueError("phases takes one row of up to %d phases per row"
                                 % HARMONIC_COUNT)

        def names(value, what):
            if isinstance(value, (str, os.PathLike)):
                return [os.fspath(value)] * count
            value = [os.fspath(v) for v in value]
            if len(value) != count:
                raise ValueError("%s takes one name or %d names" % (what, count))
            return value

        shapes, ams, fms = names(shape, "shape"), names(am, "am"), names(fm, "fm")
        rows = []
        for r in range(count):
            cells = [""] * COLUMN_COUNT
            cells[_COL_SHAPE], cells[_COL_AM], cells[_COL_FM] = shapes[r], ams[r], fms[r]
            cells[_COL_FREQUENCY] = _cell_number_text(frequency[r].item())
            for c, text in zip(_AMPLITUDE_COLUMNS, _array_texts(amplitudes[r], HARMONIC_COUNT)):
                cells[c] = text
            if phases is not None:
                for c, text in zip(_PHASE_COLUMNS,
                                   _array_texts(phases[r], HARMONIC_COUNT, first_kept=False)):
                    cells[c] = text
            for c, text in enumerate(cells):
                _checked_cell(r + 1, c, text)
            rows.append(Row._from_cells(cells))
        return cls(rows, duration=duration, harmonic_n=harmonic_n, volume_adjust=volume_adjust,
                   play_wave_file=play_wave_file, folder=folder)

    def __len__(self):
        return len(self.rows)

    def __iter__(self):
        return iter(self.rows)

    def __getitem__(self, index):
        return self.rows[index]

    def __eq__(self, other):
        return (isinstance(other, Table) and self.rows == other.rows
                and self._settings == other._settings and self._play == other._play)

    def __repr__(self):
        return "<brimsol.Table of %d rows%s>" % (
            len(self.rows), "" if self.path is None else " from %r" % self.path)


def render(table, *, duration=None, harmonic_n=None, volume_adjust=None, folder=None,
           progress=None, strict=False, format="16-bit"):
    """Renders every used row of `table` (a Table, or the path of a table file).

    Returns the samples as a numpy array: int16 for format "16-bit", 96000 per second, the
    very samples of the data chunk that brimsol-render writes for the same table and
    settings. `duration` (seconds), `harmonic_n` and `volume_adjust` are given as numbers
    or as the texts an option takes ("2s" is 2); each one given overrides the table's
    record, as brimsol-render's --duration, --harmonic-n and --volume-adjust do, and a bad
    one raises ValueError with the program's message. Relative wave file names resolve
    against `folder`, else the table's folder (the current folder for a table never read or
    written). `progress(fraction)`, when given, is called now and then with 0 to 1 on the
    calling thread. The interpreter is released while the engine renders, so other Python
    threads run; Ctrl+C (KeyboardInterrupt) or an exception from `progress` stops the render
    within a tenth of a second. Named wave files that give no samples and sources that are
    not 16-bit PCM are BrimsolWarning warnings; with `strict` they raise instead.
    """
    if not isinstance(table, Table):
        table = Table.read(table)
    _format_name(format, "rendered")
    options = (
        None if duration is None else _encoded(_setting_text("duration", duration)),
        None if harmonic_n is None else _encoded(_setting_text("harmonic_n", harmonic_n, True)),
        None if volume_adjust is None else _encoded(_setting_text("volume_adjust", volume_adjust)),
    )
    if folder is None:
        folder = table.folder
    folder = b"" if folder is None else _path_bytes(folder)
    if progress is not None and not callable(progress):
        raise TypeError("progress takes a callable")
    samples, messages = _core.render(table._engine_rows(), table._engine_settings(), *options,
                                     table._name(), folder, progress)
    _issue(messages, strict)
    return samples


def write_wave(path, samples, sample_rate=SAMPLE_RATE, format=None, *, replace_linked=False):
    """Writes `samples` as a wave file with the programs' exact header, replacing it safely.

    RIFF WAVE, PCM, mono, with the "fact" chunk, as brimsol-render writes (56 header bytes,
    then the samples). `format` names the sample format as the programs name it, one of
    WAVE_FORMATS ("16-bit", or "16": int16 samples); None takes it from the samples' numpy
    type. The samples are never converted:
    a type that does not match the format raises TypeError. A failed write leaves the old
    file as it was and raises OSError; a file with other hard links is refused unless
    `replace_linked`.
    """
    array = np.asarray(samples)
    if format is None:
        format = next((name for name, dtype in WAVE_FORMATS.items() if array.dtype == dtype),
                      None)
        if format is None:
            raise TypeError("write_wave writes %s; the samples are %s" % (
                ", ".join("%s samples (format %r)" % (d.name, n) for n, d in WAVE_FORMATS.items()),
                array.dtype.name))
    else:
        format = _format_name(format, "written")
    if array.dtype != WAVE_FORMATS[format]:
        raise TypeError("format %r takes %s samples, not %s"
                        % (format, WAVE_FORMATS[format].name, array.dtype.name))
    if array.ndim != 1:
        raise ValueError("the samples must be one-dimensional (mono)")
    if array.shape[0] > _core.MAX_WAVE16_SAMPLES:
        raise ValueError("a wave file holds at most %d samples" % _core.MAX_WAVE16_SAMPLES)
    _check_rate(sample_rate)
    _core.write_wave16(_path_bytes(path), np.ascontiguousarray(array), int(sample_rate),
                       replace_linked)


def _check_rate(sample_rate):
    if isinstance(sample_rate, bool) or not isinstance(sample_rate, (numbers.Integral, np.integer)):
        raise TypeError("sample_rate takes an integer")
    if not 1 <= int(sample_rate) <= 0x7FFFFFFF:
        raise ValueError("sample_rate takes 1 to 2147483647 samples per second")


def report(samples, sample_rate=SAMPLE_RATE, *, strict=False):
    """What brimsol-render --report says about int16 `samples`, as a dict of its keys.

    "samples", "sample_rate" and "clamped_samples" (samples at 32767 or -32768) are ints,
    "peak_dbfs" a float (-inf for silence), "spectral_peak_1" to "spectral_peak_10" (the
    strongest first; fewer when the spectrum has fewer peaks above -120 dBFS) are tuples
    (frequency in Hz, level in dBFS), "rms_dbfs", "crest_db" (nan for silence) and
    "loudness_lufs" (ITU-R BS.1770; -inf below its gate) floats, rounded as the report prints
    them. When the spectrum cannot be computed (no FFTW) the peaks are left out, and without
    libebur128 the loudness, with a BrimsolWarning, which `strict` raises instead.
    """
    array = np.asarray(samples)
    if array.dtype != np.int16:
        raise TypeError("report takes int16 samples, not %s" % array.dtype.name)
    if array.ndim != 1:
        raise ValueError("the samples must be one-dimensional (mono)")
    _check_rate(sample_rate)
    text, error = _core.report_text(np.ascontiguousarray(array), int(sample_rate))
    result = {}
    for line in text.splitlines():
        key, _, value = line.partition(": ")
        if key.startswith("spectral_peak_"):
            frequency, _, level = value.partition(" Hz ")
            result[key] = (float(frequency), float(level.replace(" dBFS", "")))
        elif key in ("peak_dbfs", "rms_dbfs", "crest_db", "loudness_lufs"):
            result[key] = float(value)
        else:
            result[key] = int(value)
    if error:
        _issue(["the report is incomplete: " + error], strict)
    return result
