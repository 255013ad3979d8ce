"""What the service offers and what photos would cost, as a script reads it."""

from decimal import Decimal

import pytest

import lumetra


def test_the_catalogue_names_products_with_sizes_and_quantity_prices(home):
    with lumetra.connect() as session:
        catalogue = session.catalogue()
        services = session.services()
    assert services and services[0].default_language in services[0].languages
    assert catalogue.currency
    products = catalogue.products
    assert len({p.id for p in products}) == len(products)
    for p in products:
        assert p.name and p.group
        assert p.size[0] >= p.size[1] > 0
        assert p.prices[1] == p.unit_price > 0
    assert any(len(p.prices) > 1 for p in products), "some product has quantity prices"
    assert sum(d.default for d in catalogue.delivery) == 1
    assert {m.kind for m in catalogue.payment} == {"card", "invoice"}


def test_a_quote_prices_each_photo_and_tells_its_quality_and_printed_share(home):
    wide = home.photo("wide.jpg", 3000, 1000)
    fitting = home.photo("fitting.jpg", 1800, 1200)
    with lumetra.connect() as session:
        quote = session.quote([fitting, lumetra.Photo(wide, quantity=3),
                               lumetra.Photo(wide, white_borders=True)])
    assert [line.quantity for line in quote] == [1, 3, 1]
    assert quote.total == sum(line.price for line in quote)
    assert quote[1].price == quote[1].unit_price * 3
    for line in quote:
        assert 0 <= line.quality <= 100
        assert isinstance(line.price, Decimal)
    assert quote[0].printed > 0.95
    assert quote[1].printed < 0.9, "filling the paper cuts a wide photo"
    assert quote[2].printed == 1.0, "white borders print all of it"


def test_the_session_logs_out_and_refuses_calls_once_closed(home):
    session = lumetra.connect()
    with session:
        session.services()
    assert session.closed
    with pytest.raises(lumetra.Error, match="closed"):
        session.catalogue()


@pytest.mark.parametrize("arguments, error, words", [
    ({"root": "http://127.0.0.1:1/"}, lumetra.NetworkError, "cannot reach the root server"),
    ({"password": "wrong"}, lumetra.ServiceError, "login failed"),
])
def test_a_failed_connection_raises_its_kind(home, arguments, error, words):
    with pytest.raises(error, match=words) as raised:
        lumetra.connect(**arguments)
    assert "0x" not in str(raised.value), "no status code reaches Python"


def test_a_crop_off_the_photo_and_a_turn_that_is_no_quarter_are_refused_rather_than_ignored():
    for crop in ((0, 0, 10, 10), (0.5, 2), (-0.1, 0.5), ("left", 0), (True, 0)):
        with pytest.raises(ValueError):
            lumetra.Photo("a.jpg", crop=crop)
    for degrees in (45, -90, 360, True):
        with pytest.raises(ValueError):
            lumetra.Photo("a.jpg", rotate=degrees)


def test_a_turned_photo_is_quoted_as_the_portrait_it_became(home):
    wide = home.photo("wide.jpg", 1800, 1200)
    with lumetra.connect() as session:
        upright, turned = session.quote([lumetra.Photo(wide, product=101),
                                         lumetra.Photo(wide, product=101, rotate=90)])
    assert upright.print_size[0] > upright.print_size[1]
    assert turned.print_size[0] < turned.print_size[1]


def test_a_placed_crop_prints_the_same_share_of_the_photo(home):
    wide = home.photo("wide.jpg", 3000, 1000)
    with lumetra.connect() as session:
        middle, left, right = session.quote([lumetra.Photo(wide, product=101),
                                             lumetra.Photo(wide, product=101, crop=(0, 0.5)),
                                             lumetra.Photo(wide, product=101, crop=(1, 0.5))])
    assert middle.printed < 0.9, "filling the paper cuts a wide photo"
    assert left.printed == middle.printed == right.printed
