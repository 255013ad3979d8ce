"""The exceptions of the lumetra module."""

from __future__ import annotations

from typing import Optional


class Error(Exception):
    """Something the order could not get past.

    ``order`` and ``state`` name the order the failure left behind, when there is
    one: ``state`` is ``"unfinished"`` (``lumetra.resume(order)`` goes on),
    ``"cancelled"`` or ``"unknown"`` (it may have been placed: check before
    ordering the same photos again).
    """

    def __init__(self, message: str, *, order: Optional[str] = None,
                 state: Optional[str] = None) -> None:
        super().__init__(message)
        self.message = message
        self.order = order
        self.state = state


class ServiceError(Error):
    """The service answered with a status of its own; ``status`` is its number."""

    def __init__(self, message: str, *, status: int = 0, **kwargs) -> None:
        super().__init__(message, **kwargs)
        self.status = status


class PhotoError(Error):
    """A photo cannot be read, decoded or printed; ``path`` names it."""

    def __init__(self, message: str, *, path: str = "", **kwargs) -> None:
        super().__init__(message, **kwargs)
        self.path = path


class Refused(Error):
    """The service will not take what was asked: a promotion code, a card, the order."""

    def __init__(self, message: str, *, status: int = 0, **kwargs) -> None:
        super().__init__(message, **kwargs)
        self.status = status


class NetworkError(Error):
    """The service could not be reached, or the connection broke."""


class HistoryWarning(UserWarning):
    """The order history on this computer could not be opened or written."""
