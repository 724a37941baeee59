#!/usr/bin/python3
# Makes program/data/QuilloraSans.ttf: DejaVu Sans (Debian package fonts-dejavu-core) under the
# family name "Quillora Sans". Its licence allows modified copies under a new name; the licence
# text lies beside the font as QuilloraSans-LICENSE.txt. Run once; the result is committed.
import sys
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TARGET = sys.argv[1] if len(sys.argv) > 1 else "program/data/QuilloraSans.ttf"

font = TTFont(SOURCE)
names = {1: "Quillora Sans", 2: "Book", 3: "Quillora Sans", 4: "Quillora Sans",
         6: "QuilloraSans", 16: "Quillora Sans", 17: "Book"}
table = font["name"]
for record in list(table.names):
    if record.nameID in names:
        table.setName(names[record.nameID], record.nameID, record.platformID,
                      record.platEncID, record.langID)
    elif record.nameID in (13, 14):
        continue
    elif record.nameID not in (0, 5):
        table.removeNames(nameID=record.nameID)
font.save(TARGET)
