"""The example in docs/ runs as a user runs it, against the demo lab."""

import os
import subprocess
import sys

EXAMPLE = os.path.join(os.environ["LUMETRA_SOURCE_DIR"], "docs", "order_folder.py")


def test_the_folder_example_orders_one_print_of_each_photo(home):
    for name in ("one.jpg", "two.jpg", "three.jpg"):
        home.photo(name)
    (home.photos / "notes.txt").write_text("not a photo")
    run = subprocess.run(
        [sys.executable, EXAMPLE, str(home.photos), "--first-name", "Anna", "--last-name",
         "Berg", "--country", "CH", "--email", "anna@example.org", "--address", "Main St 1",
         "--city", "Bern", "--zip", "3000"],
        capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    [placed] = home.lab_orders()
    assert (placed["state"], placed["items"]) == ("confirmed", 3)
    assert f"Order {placed['id']} confirmed: 3 prints of" in run.stdout
    assert "3/3 photos" in run.stderr
