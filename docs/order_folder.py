#!/usr/bin/python3
"""Orders one 10 x 15 print of every photo in a folder, with a progress bar.

    LUMETRA_ROOT=http://127.0.0.1:8480/ LUMETRA_ACCOUNT=demo \
    LUMETRA_PASSWORD_FILE=~/.config/lumetra/password \
        python3 docs/order_folder.py ~/Pictures/party --first-name Anna --last-name Berg \
            --country CH --email anna@example.org

Ctrl-C stops the upload and keeps the order unfinished: run it with --resume NUMBER
to finish it.
"""

import argparse
import pathlib
import sys

import lumetra

PHOTO_SUFFIXES = {".jpg", ".jpeg", ".png", ".tif", ".tiff", ".heic", ".webp"}


def ten_by_fifteen(catalogue):
    """The product whose print is 15 x 10 cm (or the nearest to it)."""
    return min(catalogue.products,
               key=lambda p: abs(p.size[0] - 15.0) + abs(p.size[1] - 10.0))


def progress_bar(p):
    width = 30
    filled = int(p.fraction * width)
    end = "\n" if p.done else ""
    print(f"\r[{'#' * filled}{'.' * (width - filled)}] {p.uploaded}/{p.images} photos",
          end=end, file=sys.stderr, flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", type=pathlib.Path)
    parser.add_argument("--resume", metavar="NUMBER")
    for name in ("first-name", "last-name", "country", "email", "address", "city", "zip"):
        parser.add_argument("--" + name, default="")
    args = parser.parse_args()

    if args.resume:
        order = lumetra.resume(args.resume, progress=progress_bar)
        print(f"Order {order.number} confirmed.")
        return
    photos = sorted(p for p in args.folder.iterdir() if p.suffix.lower() in PHOTO_SUFFIXES)
    customer = lumetra.Customer(first_name=args.first_name, last_name=args.last_name,
                                country=args.country, email=args.email,
                                address=args.address, city=args.city, zip=args.zip)
    with lumetra.connect() as session:
        product = ten_by_fifteen(session.catalogue())
        prints = [lumetra.Photo(p, product=product) for p in photos]
        for line in session.quote(prints):
            if line.quality < 75:
                print(f"{line.path}: low resolution for {line.product} "
                      f"(quality {line.quality})", file=sys.stderr)
        try:
            order = session.order(prints, customer=customer, progress=progress_bar)
        except lumetra.Error as e:
            sys.exit(f"order_folder: {e}")
    print(f"Order {order.number} confirmed: {len(photos)} prints of {product.name}, "
          f"{order.total} {order.currency}.")


if __name__ == "__main__":
    main()
