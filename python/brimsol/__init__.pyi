from os import PathLike
from typing import Callable, Iterator, Optional, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, PathLike[str], PathLike[bytes]]
_Number = Union[int, float, np.number]
_Setting = Union[_Number, str]

__version__: str
SAMPLE_RATE: int
HARMONIC_COUNT: int
COLUMN_COUNT: int
HEADERS: tuple[str, ...]
WAVE_FORMATS: dict[str, np.dtype]

class BrimsolWarning(UserWarning): ...

class Row:
    shape: str
    am: str
    fm: str
    frequency: float
    volume: float
    def __init__(
        self,
        shape: str = ...,
        frequency: Optional[Union[_Number, str]] = ...,
        volume: Optional[Union[_Number, str]] = ...,
        amplitudes: Optional[npt.ArrayLike] = ...,
        phases: Optional[npt.ArrayLike] = ...,
        am: str = ...,
        fm: str = ...,
    ) -> None: ...
    @property
    def amplitudes(self) -> npt.NDArray[np.float64]: ...
    @amplitudes.setter
    def amplitudes(self, values: npt.ArrayLike) -> None: ...
    @property
    def phases(self) -> npt.NDArray[np.float64]: ...
    @phases.setter
    def phases(self, values: npt.ArrayLike) -> None: ...
    @property
    def cells(self) -> tuple[str, ...]: ...
    def __getitem__(self, key: Union[int, str]) -> str: ...
    def __setitem__(self, key: Union[int, str], text: str) -> None: ...

class Table:
    rows: list[Row]
    folder: Optional[str]
    path: Optional[str]
    duration: Optional[float]
    harmonic_n: Optional[int]
    volume_adjust: Optional[float]
    play_wave_file: Optional[bool]
    def __init__(
        self,
        rows: Sequence[Row] = ...,
        *,
        duration: Optional[_Setting] = ...,
        harmonic_n: Optional[Union[int, str]] = ...,
        volume_adjust: Optional[_Setting] = ...,
        play_wave_file: Optional[bool] = ...,
        folder: Optional[_Path] = ...,
    ) -> None: ...
    @classmethod
    def read(cls, path: _Path) -> Table: ...
    @classmethod
    def parse(cls, text: Union[str, bytes], name: str = ..., folder: Optional[_Path] = ...) -> Table: ...
    @classmethod
    def from_rows(
        cls,
        frequency: npt.ArrayLike,
        amplitudes: npt.ArrayLike,
        phases: Optional[npt.ArrayLike] = ...,
        *,
        shape: Union[str, Sequence[str]] = ...,
        am: Union[str, Sequence[str]] = ...,
        fm: Union[str, Sequence[str]] = ...,
        duration: Optional[_Setting] = ...,
        harmonic_n: Optional[Union[int, str]] = ...,
        volume_adjust: Optional[_Setting] = ...,
        play_wave_file: Optional[bool] = ...,
        folder: Optional[_Path] = ...,
    ) -> Table: ...
    def to_csv(self) -> bytes: ...
    def write(self, path: _Path, *, replace_linked: bool = ...) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Row]: ...
    def __getitem__(self, index: int) -> Row: ...

def render(
    table: Union[Table, _Path],
    *,
    duration: Optional[_Setting] = ...,
    harmonic_n: Optional[Union[int, str]] = ...,
    volume_adjust: Optional[_Setting] = ...,
    folder: Optional[_Path] = ...,
    progress: Optional[Callable[[float], object]] = ...,
    strict: bool = ...,
    format: str = ...,
) -> npt.NDArray[np.int16]: ...
def write_wave(
    path: _Path,
    samples: npt.ArrayLike,
    sample_rate: int = ...,
    format: Optional[str] = ...,
    *,
    replace_linked: bool = ...,
) -> None: ...
def report(
    samples: npt.ArrayLike, sample_rate: int = ..., *, strict: bool = ...
) -> dict[str, Union[int, float, tuple[float, float]]]: ...
