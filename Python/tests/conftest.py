"""A demo lab for each test, on a free port of 127.0.0.1, and a home of its own: the order
history, the print files and the password file live in the test's folder."""

import os
import stat

import pytest

import _lumetra_testlab


class LabHome:
    def __init__(self, folder, lab):
        self.folder = folder
        self.lab = lab
        self.photos = folder / "photos"
        self.photos.mkdir()

    def photo(self, name, width=1800, height=1200):
        path = self.photos / name
        _lumetra_testlab.write_photo(str(path), width, height)
        return str(path)

    def lab_orders(self):
        return self.lab.orders()


@pytest.fixture
def home(tmp_path, monkeypatch):
    lab = _lumetra_testlab.Lab(str(tmp_path / "lab"))
    password = tmp_path / "password"
    password.write_text("demo\n")
    password.chmod(stat.S_IRUSR | stat.S_IWUSR)
    for name, value in {"LUMETRA_ROOT": lab.root_url, "LUMETRA_CA_FILE": lab.ca_file,
                        "LUMETRA_ACCOUNT": "demo", "LUMETRA_PASSWORD_FILE": str(password),
                        "XDG_DATA_HOME": str(tmp_path / "data"),
                        "XDG_STATE_HOME": str(tmp_path / "state"),
                        "TMPDIR": str(tmp_path)}.items():
        monkeypatch.setenv(name, value)
    for name in ("LUMETRA_SERVICE", "LUMETRA_LANGUAGE", "LUMETRA_OEM"):
        monkeypatch.delenv(name, raising=False)
    yield LabHome(tmp_path, lab)
    del lab


@pytest.fixture
def anna():
    import lumetra
    return lumetra.Customer(first_name="Anna", last_name="Berg", country="CH",
                            email="anna@example.org", address="Main St 1", city="Bern",
                            zip="3000")
