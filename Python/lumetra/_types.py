"""The plain objects of the lumetra module: what a script hands in and what it gets back."""

from __future__ import annotations

import datetime
import os
from dataclasses import dataclass, field
from decimal import ROUND_HALF_UP, Decimal
from typing import Dict, List, Optional, Tuple, Union

PathLike = Union[str, "os.PathLike[str]"]


def money(ten_thousandths: int) -> Decimal:
    """An amount of the service's currency, to the hundredth."""
    return (Decimal(ten_thousandths).scaleb(-4)
            .quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


def centimetres(hundredths_of_mm: int) -> float:
    return hundredths_of_mm / 1000.0


@dataclass(frozen=True)
class Photo:
    """A photo to print, and how.

    ``product`` is a product id or a :class:`Product` of the catalogue (default:
    the first product group's default product); ``quantity`` the number of
    prints. ``white_borders`` prints the whole photo with white borders instead
    of filling the paper; ``color_correction`` asks the lab to correct colours;
    ``variable_width`` follows the photo's shape on a variable-width product.

    ``rotate`` turns the photo clockwise by 90, 180 or 270 degrees before it
    is laid out on the paper; the file itself is never changed. ``crop`` says
    where the printed part of a photo that fills its paper lies, as ``(x, y)``
    from 0 (the left or top edge) to 1 (the right or bottom edge); ``None``,
    the default, is the middle. A photo printed whole is not moved.
    """

    path: PathLike
    product: Union[int, "Product", None] = None
    quantity: int = 1
    white_borders: bool = False
    color_correction: bool = False
    variable_width: bool = False
    crop: Optional[Tuple[float, float]] = None
    rotate: int = 0

    def __post_init__(self) -> None:
        if isinstance(self.quantity, bool) or not isinstance(self.quantity, int) \
                or self.quantity < 1:
            raise ValueError(f"{os.fspath(self.path)}: the quantity must be a whole number "
                             "of at least 1")
        if self.crop is not None:
            try:
                x, y = self.crop
                valid = all(not isinstance(v, bool) and 0 <= float(v) <= 1 for v in (x, y))
            except (TypeError, ValueError):
                valid = False
            if not valid:
                raise ValueError(f"{os.fspath(self.path)}: crop must be (x, y), each from 0 "
                                 "(left or top) to 1 (right or bottom)")
        if isinstance(self.rotate, bool) or self.rotate not in (0, 90, 180, 270):
            raise ValueError(f"{os.fspath(self.path)}: rotate must be 0, 90, 180 or 270 "
                             "(degrees clockwise)")

    def _core(self) -> tuple:
        product = self.product.id if isinstance(self.product, Product) else self.product
        return (os.fspath(self.path), product, self.quantity, bool(self.white_borders),
                bool(self.color_correction), bool(self.variable_width), int(self.rotate),
                *((0.5, 0.5) if self.crop is None else (float(self.crop[0]), float(self.crop[1]))))


def _photo(item: Union[Photo, PathLike]) -> Photo:
    return item if isinstance(item, Photo) else Photo(item)


@dataclass(frozen=True)
class Customer:
    """A new customer: the service makes an account for the order.

    ``user`` and ``password`` name the account to make (the service chooses
    them when left out); ``gender`` is 0 (female) or 1 (male).
    """

    first_name: str
    last_name: str
    country: str
    email: str = ""
    address: str = ""
    city: str = ""
    zip: str = ""
    address2: str = ""
    state: str = ""
    title: str = ""
    phone: str = ""
    fax: str = ""
    gender: Optional[int] = None
    user: str = ""
    password: str = field(default="", repr=False)

    def _core(self) -> tuple:
        fields = {"first": self.first_name, "last": self.last_name, "country": self.country,
                  "email": self.email, "address1": self.address, "address2": self.address2,
                  "city": self.city, "zip": self.zip, "state": self.state, "title": self.title,
                  "phone": self.phone, "fax": self.fax}
        if self.gender is not None:
            fields["gender"] = str(int(self.gender))
        return ({k: v for k, v in fields.items() if v}, self.user, self.password)


@dataclass(frozen=True)
class Account:
    """An existing customer account on the service."""

    user: str
    password: str = field(repr=False)

    def _core(self) -> tuple:
        return ({}, self.user, self.password)


@dataclass(frozen=True)
class Card:
    """Payment by card. ``expiry`` reads "MM/YY", "MM/YYYY" or is (month, year)."""

    number: str = field(repr=False)
    expiry: Union[str, Tuple[int, int]]
    holder: str

    def __repr__(self) -> str:
        digits = "".join(c for c in self.number if c.isdigit())
        return f"Card(number='...{digits[-4:]}', expiry={self.expiry!r}, holder={self.holder!r})"

    def _core(self) -> tuple:
        if isinstance(self.expiry, str):
            month, slash, year = self.expiry.partition("/")
            if not slash or not month.strip().isdigit() or not year.strip().isdigit():
                raise ValueError("the card's expiry must read MM/YY or MM/YYYY")
            month_number, year_number = int(month), int(year)
        else:
            month_number, year_number = self.expiry
        if year_number < 100:
            year_number += 2000
        if not 1 <= month_number <= 12:
            raise ValueError("the card's expiry month must be 1 to 12")
        return (self.number, month_number, year_number, self.holder)


@dataclass(frozen=True)
class Invoice:
    """Payment by invoice."""


@dataclass(frozen=True)
class Service:
    id: int
    name: str
    country: str
    languages: List[str]
    default_language: Optional[str]


@dataclass(frozen=True)
class Product:
    """A product of the catalogue. ``size`` is the print's long and short side in
    centimetres; ``prices`` the unit price from each quantity on."""

    id: int
    name: str
    group: str
    group_id: int
    size: Tuple[float, float]
    optimal_dpi: int
    variable_width: bool
    unit_price: Decimal
    prices: Dict[int, Decimal]


@dataclass(frozen=True)
class DeliveryMethod:
    id: int
    name: str
    price: Decimal
    default: bool


@dataclass(frozen=True)
class PaymentMethod:
    id: int
    name: str
    kind: str  # "card" or "invoice"


@dataclass(frozen=True)
class Catalogue:
    service: str
    currency: str
    products: List[Product]
    delivery: List[DeliveryMethod]
    payment: List[PaymentMethod]

    def product(self, key: Union[int, str]) -> Product:
        """The product with this id or name."""
        for p in self.products:
            if p.id == key or p.name == key:
                return p
        raise KeyError(key)


@dataclass(frozen=True)
class QuoteLine:
    """How one photo prints: ``quality`` is 0 to 100, ``printed`` the share of the
    picture on the paper (1.0 unless the print cuts it), ``price`` for all its prints."""

    path: str
    product: str
    product_id: int
    quantity: int
    unit_price: Decimal
    price: Decimal
    quality: int
    printed: float
    print_size: Tuple[float, float]
    pixels: Tuple[int, int]


class Quote(List[QuoteLine]):
    """One :class:`QuoteLine` per photo, in order, with the indicative ``total``
    (without delivery: the service prices the order at checkout)."""

    def __init__(self, lines: List[QuoteLine], total: Decimal, currency: str) -> None:
        super().__init__(lines)
        self.total = total
        self.currency = currency


@dataclass(frozen=True)
class OrderLine:
    name: str
    quantity: int
    unit_price: Decimal
    total: Decimal


@dataclass(frozen=True)
class Order:
    """A confirmed order."""

    number: str
    state: str
    total: Decimal
    currency: str
    images: int
    delivery: Decimal = Decimal("0.00")
    discount: Decimal = Decimal("0.00")
    tax: Decimal = Decimal("0.00")
    lines: List[OrderLine] = field(default_factory=list)


@dataclass(frozen=True)
class HistoryPhoto:
    path: str
    product: str
    product_id: int
    quantity: int
    uploaded: bool


@dataclass(frozen=True)
class HistoryOrder:
    """An order of the history: ``state`` is "unfinished", "confirmed", "cancelled"
    or "unknown" (it may have been placed: check before ordering again)."""

    number: str
    state: str
    total: Decimal
    currency: str
    placed: datetime.datetime
    service: str
    service_id: int
    photos: List[HistoryPhoto]

    @property
    def prints(self) -> int:
        return sum(p.quantity for p in self.photos)


@dataclass(frozen=True)
class Progress:
    """How far an upload got: ``uploaded`` of ``images`` taken by the image server,
    ``sent`` of ``total`` bytes; ``done`` on the last report."""

    images: int
    uploaded: int
    sent: int
    total: int
    done: bool

    @property
    def fraction(self) -> float:
        if self.done:
            return 1.0
        return self.sent / self.total if self.total else 0.0
