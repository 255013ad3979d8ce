"""Whole orders from a script, and how each way an order can end reaches it: on the lab, in
the order history and as the exception."""

import os
import signal
import threading
import time

import pytest

import lumetra

CARD = lumetra.Card("4111 1111 1111 1111", "12/39", "Anna Berg")
DECLINED = lumetra.Card("4000000000000002", "12/39", "Anna Berg")


@pytest.mark.parametrize("payment", [lumetra.Invoice(), CARD], ids=["invoice", "card"])
def test_a_whole_order_is_confirmed_on_the_lab_and_in_the_history(home, anna, payment):
    photos = [home.photo("a.jpg"), lumetra.Photo(home.photo("b.jpg"), quantity=2)]
    reports = []
    with lumetra.connect() as session:
        order = session.order(photos, customer=anna, payment=payment, promo="WELCOME10",
                              progress=reports.append)
    assert order.state == "confirmed" and order.images == 2
    assert order.discount != 0 and order.total > 0
    assert reports[-1].done and reports[-1].uploaded == 2

    [placed] = home.lab_orders()
    assert (placed["id"], placed["state"], placed["items"]) == (order.number, "confirmed", 2)
    assert placed["card_verified"] == isinstance(payment, lumetra.Card)
    [record] = lumetra.history()
    assert (record.number, record.state, record.total) == (order.number, "confirmed",
                                                           order.total)
    assert [(os.path.basename(p.path), p.quantity, p.uploaded) for p in record.photos] == [
        ("a.jpg", 1, True), ("b.jpg", 2, True)]


def test_a_refused_promotion_code_orders_nothing(home, anna):
    with lumetra.connect() as session, pytest.raises(lumetra.Refused, match="NOPE"):
        session.order([home.photo("a.jpg")], customer=anna, promo="NOPE")
    assert home.lab_orders() == []
    assert lumetra.history() == []


def test_nothing_is_ordered_while_the_history_cannot_be_written(home, anna):
    # A file where the history's folder should be: the order could not be recorded.
    (home.folder / "data").mkdir()
    (home.folder / "data" / "Lumetra").write_text("not a folder")
    with lumetra.connect() as session, pytest.raises(
            lumetra.Error, match="nothing was ordered: the order history cannot be written"):
        session.order([home.photo("a.jpg")], customer=anna)
    assert home.lab_orders() == []
    assert home.lab.uploads() == 0


def test_a_declined_card_cancels_the_order(home, anna):
    with lumetra.connect() as session, pytest.raises(lumetra.Refused,
                                                     match="declined") as refused:
        session.order([home.photo("a.jpg")], customer=anna, payment=DECLINED)
    assert refused.value.state == "cancelled"
    [placed] = home.lab_orders()
    assert (placed["id"], placed["state"]) == (refused.value.order, "cancelled")
    assert home.lab.uploads() == 0
    assert [o.state for o in lumetra.history()] == ["cancelled"]


def test_a_damaged_photo_is_named_before_anything_is_ordered(home, anna):
    good = home.photo("good.jpg")
    cut = home.photo("cut.jpg")
    data = open(cut, "rb").read()
    open(cut, "wb").write(data[:len(data) // 3])
    with lumetra.connect() as session, pytest.raises(lumetra.PhotoError) as damaged:
        session.order([good, cut], customer=anna)
    assert damaged.value.path == cut
    assert "cannot be decoded" in str(damaged.value)
    assert home.lab_orders() == []


def test_an_interrupted_order_stays_unfinished_and_resume_finishes_it(home, anna):
    photos = [home.photo(f"p{i}.jpg") for i in range(3)]
    # The first image goes through; the second stalls while Ctrl-C comes.
    home.lab.delay("Upload", 0)
    home.lab.delay("Upload", 2500)
    interrupted = []

    def ctrl_c_after_the_first_image(p):
        if p.uploaded >= 1 and not interrupted:
            interrupted.append(True)
            os.kill(os.getpid(), signal.SIGINT)

    with lumetra.connect() as session, pytest.raises(KeyboardInterrupt) as stop:
        session.order(photos, customer=anna, progress=ctrl_c_after_the_first_image)
    number = stop.value.order
    assert stop.value.state == "unfinished"
    assert [(o["id"], o["state"]) for o in home.lab_orders()] == [(number, "open")]
    [record] = lumetra.history()
    assert record.state == "unfinished"
    assert [p.uploaded for p in record.photos] == [True, False, False]

    resumed = lumetra.resume(number)
    assert (resumed.number, resumed.state, resumed.images) == (number, "confirmed", 2)
    assert [(o["id"], o["state"], o["items"]) for o in home.lab_orders()] == [
        (number, "confirmed", 3)]
    assert [o.state for o in lumetra.history()] == ["confirmed"]


def test_another_thread_runs_while_an_upload_waits(home, anna):
    home.lab.delay("Upload", 1500)
    ticks = [0]
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks[0] += 1
            time.sleep(0.005)

    seen = []

    def note(p):
        seen.append(ticks[0])

    counter = threading.Thread(target=count)
    counter.start()
    try:
        with lumetra.connect() as session:
            session.order([home.photo("a.jpg")], customer=anna, progress=note)
    finally:
        done.set()
        counter.join()
    # Between the upload's first report and its last the image server kept the upload waiting
    # for 1.5 s; a call that held the GIL would have stopped the counter for all of it.
    assert seen[-1] - seen[0] > 50


def test_a_progress_callback_that_fails_stops_the_upload_and_keeps_the_order(home, anna):
    home.lab.delay("Upload", 1000)

    def broken(p):
        raise RuntimeError("the progress bar broke")

    with lumetra.connect() as session, pytest.raises(RuntimeError, match="broke") as failed:
        session.order([home.photo("a.jpg")], customer=anna, progress=broken)
    assert failed.value.state == "unfinished"
    assert [o["state"] for o in home.lab_orders()] == ["open"]
    lumetra.cancel(failed.value.order)
    assert [o["state"] for o in home.lab_orders()] == ["cancelled"]
    assert [o.state for o in lumetra.history()] == ["cancelled"]
