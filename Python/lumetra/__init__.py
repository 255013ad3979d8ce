"""Order photo prints from Python, on the same order core as the desktop program
and the headless client ``lumetra``.

    import lumetra

    with lumetra.connect() as session:          # LUMETRA_ROOT, LUMETRA_ACCOUNT, ...
        catalogue = session.catalogue()
        print(session.quote(["a.jpg", lumetra.Photo("b.jpg", quantity=2)]).total)
        order = session.order(
            ["a.jpg"],
            customer=lumetra.Customer(first_name="Anna", last_name="Berg", country="CH",
                                      email="anna@example.org", address="Main St 1",
                                      city="Bern", zip="3000"),
            payment=lumetra.Invoice())
        print(order.number, order.total)

Every call that talks to the service releases the GIL. Ctrl-C during an order's
upload stops it as the headless client's first Ctrl-C does: the order stays
unfinished in the order history (``lumetra.history()``), and
``lumetra.resume(number)`` finishes it later, sending only what the image server
lacks; ``lumetra.cancel(number)`` cancels it. An order is cancelled on the
service only when asked, or when the service refuses it; an order whose
confirmation's answer was lost is listed as "unknown", never ordered twice by
``resume``.

Failures raise :class:`Error` or one of its kinds: :class:`ServiceError`,
:class:`PhotoError`, :class:`Refused`, :class:`NetworkError`.
"""

from __future__ import annotations

import datetime
import os
from typing import Callable, Iterable, List, Optional, Sequence, Union

from . import _lumetra
from ._errors import Error, HistoryWarning, NetworkError, PhotoError, Refused, ServiceError
from ._types import (Account, Card, Catalogue, Customer, DeliveryMethod, HistoryOrder,
                     HistoryPhoto, Invoice, Order, OrderLine, PathLike, PaymentMethod, Photo,
                     Product, Progress, Quote, QuoteLine, Service, _photo, centimetres, money)

__all__ = [
    "connect", "Session", "history", "resume", "cancel",
    "Photo", "Customer", "Account", "Card", "Invoice",
    "Service", "Catalogue", "Product", "DeliveryMethod", "PaymentMethod",
    "Quote", "QuoteLine", "Order", "OrderLine", "HistoryOrder", "HistoryPhoto", "Progress",
    "Error", "ServiceError", "PhotoError", "Refused", "NetworkError", "HistoryWarning",
]

ProgressCallback = Callable[[Progress], None]


def _setting(value, variable: str):
    if value is not None:
        return value
    text = os.environ.get(variable, "")
    return text if text.strip() else None


def _connection(root, ca_file, account, password, service, language, oem, test_server) -> dict:
    """The connection's settings: the arguments, else the headless client's environment."""
    root = _setting(root, "LUMETRA_ROOT")
    if root is None:
        raise Error("no root server: give root= or set LUMETRA_ROOT")
    if ca_file is not None:
        _lumetra.set_ca_file(os.fspath(ca_file))
    if password is None and _setting(None, "LUMETRA_PASSWORD_FILE") is not None:
        password = _lumetra.read_secret_file(os.environ["LUMETRA_PASSWORD_FILE"], "password")
    service = _setting(service, "LUMETRA_SERVICE")
    oem = _setting(oem, "LUMETRA_OEM")
    return {"root": root, "oem": int(oem or 0), "test_server": bool(test_server),
            "service": int(service) if service is not None else None,
            "language": _setting(language, "LUMETRA_LANGUAGE") or "",
            "account": _setting(account, "LUMETRA_ACCOUNT") or "",
            "password": password or ""}


def connect(root: Optional[str] = None, ca_file: Optional[PathLike] = None, *,
            account: Optional[str] = None, password: Optional[str] = None,
            service: Optional[int] = None, language: Optional[str] = None,
            oem: Optional[int] = None, test_server: bool = False) -> "Session":
    """Logs in to a print service and returns the :class:`Session`.

    Each argument left out comes from the environment the headless client reads:
    ``LUMETRA_ROOT`` (the root server's address), ``LUMETRA_CA_FILE`` (an extra
    certificate authority for https, as the demo lab's), ``LUMETRA_ACCOUNT`` and
    ``LUMETRA_PASSWORD_FILE`` (a file readable by its owner alone),
    ``LUMETRA_SERVICE``, ``LUMETRA_LANGUAGE``, ``LUMETRA_OEM``. The CA file holds
    for the whole process.
    """
    return Session(_connection(root, ca_file, account, password, service, language, oem,
                               test_server))


def _photos(photos: Iterable[Union[Photo, PathLike]]) -> list:
    items = [_photo(p)._core() for p in photos]
    if not items:
        raise ValueError("no photos given")
    return items


def _product(row: dict) -> Product:
    prices = {1: money(row["unit_price"])}
    prices.update({quantity: money(price) for quantity, price in row["breaks"]})
    return Product(id=row["id"], name=row["name"], group=row["group"], group_id=row["group_id"],
                   size=(centimetres(row["long_side"]), centimetres(row["short_side"])),
                   optimal_dpi=row["optimal_dpi"], variable_width=row["variable_width"],
                   unit_price=money(row["unit_price"]), prices=prices)


class Session:
    """A login to one print service; made by :func:`connect`. Use it in a
    ``with`` block, or call :meth:`close`, to log out."""

    def __init__(self, connection: dict) -> None:
        self._core = _lumetra.Session(**connection)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        """Logs out. The session cannot be used afterwards."""
        self._core.close()

    @property
    def closed(self) -> bool:
        return self._core.closed

    def services(self) -> List[Service]:
        """The print services the root server offers."""
        result = []
        for row in self._core.services():
            default = next((code for code, is_default in row["languages"] if is_default), None)
            result.append(Service(id=row["id"], name=row["name"], country=row["country"],
                                  languages=[code for code, _ in row["languages"]],
                                  default_language=default))
        return result

    def catalogue(self) -> Catalogue:
        """The service's products with their print sizes and prices, its delivery
        and payment methods."""
        c = self._core.catalogue()
        return Catalogue(
            service=c["service"], currency=c["currency"],
            products=[_product(p) for p in c["products"]],
            delivery=[DeliveryMethod(id=d["id"], name=d["name"], price=money(d["price"]),
                                     default=d["default"]) for d in c["delivery"]],
            payment=[PaymentMethod(**p) for p in c["payment"]])

    def quote(self, photos: Iterable[Union[Photo, PathLike]]) -> Quote:
        """How each photo prints on its product, its quality and an indicative
        price. Raises :class:`PhotoError` naming the first photo that cannot be
        ordered (unreadable, damaged, or too small for its product)."""
        q = self._core.quote(_photos(photos))
        lines = [QuoteLine(path=r["path"], product=r["product"], product_id=r["product_id"],
                           quantity=r["quantity"], unit_price=money(r["unit_price"]),
                           price=money(r["price"]), quality=r["quality"],
                           printed=r["printed"] / 1000.0,
                           print_size=(centimetres(r["print_size"][0]),
                                       centimetres(r["print_size"][1])),
                           pixels=(r["width"], r["height"]))
                 for r in q["photos"]]
        return Quote(lines, money(q["total"]), q["currency"])

    def order(self, photos: Iterable[Union[Photo, PathLike]], *,
              customer: Union[Customer, Account],
              delivery: Union[int, DeliveryMethod, None] = None,
              promo: Optional[str] = None,
              payment: Union[Card, Invoice, None] = None,
              progress: Optional[ProgressCallback] = None,
              retries: int = 12, retry_delay: int = 10) -> Order:
        """Places a whole order: customer, items, delivery, payment, the upload of
        the print files and the confirmation. Returns the confirmed :class:`Order`.

        The photos are checked (read and decoded in full) and a promotion code is
        asked of the service before anything is ordered. ``progress`` is called
        with a :class:`Progress` during the upload, on another thread. Each image
        the image server takes is written into the order history as it arrives.

        A run that does not end confirmed raises, with the order's ``order`` and
        ``state`` on the exception: :class:`Refused` for a declined card (the
        order is cancelled), :class:`NetworkError` or :class:`Error` for a failed
        upload (it stays unfinished, to be resumed), :class:`Error` with state
        "unknown" when the confirmation's answer was lost. ``KeyboardInterrupt``
        (and an exception of ``progress``) stops the upload and leaves the order
        unfinished.
        """
        if payment is None:
            payment = Invoice()
        if not isinstance(payment, (Card, Invoice)):
            raise TypeError("payment must be lumetra.Card(...) or lumetra.Invoice()")
        if not isinstance(customer, (Customer, Account)):
            raise TypeError("customer must be lumetra.Customer(...) or lumetra.Account(...)")
        delivery_id = delivery.id if isinstance(delivery, DeliveryMethod) else delivery
        card = payment._core() if isinstance(payment, Card) else None
        o = self._core.order(_photos(photos), customer._core(), delivery_id, promo, card,
                             progress, retries, retry_delay)
        return Order(number=o["number"], state=o["state"], total=money(o["total"]),
                     currency=o["currency"], images=o["images"], delivery=money(o["delivery"]),
                     discount=money(o["discount"]), tax=money(o["tax"]),
                     lines=[OrderLine(name=r["name"], quantity=r["quantity"],
                                      unit_price=money(r["unit_price"]),
                                      total=money(r["total"])) for r in o["rows"]])


def history() -> List[HistoryOrder]:
    """The orders placed from this computer (by any client), newest first."""
    result = []
    for o in _lumetra.history():
        placed = datetime.datetime.fromtimestamp(o["placed_ms"] / 1000, datetime.timezone.utc)
        result.append(HistoryOrder(
            number=o["number"], state=o["state"], total=money(o["total"]),
            currency=o["currency"], placed=placed, service=o["service"],
            service_id=o["service_id"],
            photos=[HistoryPhoto(**p) for p in o["photos"]]))
    return result


def resume(number: str, *, root: Optional[str] = None, ca_file: Optional[PathLike] = None,
           account: Optional[str] = None, password: Optional[str] = None,
           language: Optional[str] = None, oem: Optional[int] = None,
           customer_password: Optional[str] = None,
           progress: Optional[ProgressCallback] = None,
           retries: int = 12, retry_delay: int = 10) -> Order:
    """Finishes an unfinished (or unknown) order of the history: uploads the
    images the image server has not taken and confirms it. The order's service
    and language come from the history; the connection as for :func:`connect`.
    ``customer_password`` is needed for an account the user signs in to; for one
    the order made, the history keeps its password sealed. Raises as
    :meth:`Session.order` does."""
    connection = _connection(root, ca_file, account, password, None, language, oem, False)
    r = _lumetra.resume(number, **connection, customer_password=customer_password,
                        progress=progress, retries=retries, retry_delay=retry_delay)
    record = next((o for o in history() if o.number == number), None)
    return Order(number=number, state=r["state"],
                 total=record.total if record else money(0),
                 currency=record.currency if record else "", images=r["images"])


def cancel(number: str, *, root: Optional[str] = None, ca_file: Optional[PathLike] = None,
           account: Optional[str] = None, password: Optional[str] = None,
           language: Optional[str] = None, oem: Optional[int] = None,
           customer_password: Optional[str] = None) -> None:
    """Cancels an unfinished order of the history on the service and in the
    history."""
    connection = _connection(root, ca_file, account, password, None, language, oem, False)
    _lumetra.cancel(number, **connection, customer_password=customer_password)

# help(lumetra) and tracebacks name the classes where scripts find them.
for _name in __all__:
    _item = globals()[_name]
    if isinstance(_item, type):
        _item.__module__ = __name__
del _name, _item
