#!/usr/bin/env python3
"""Writes the starter directory that ships beside the program: data/countries.xml and
data/categories.xml. The flags come from Debian's famfamfam-flag-png package (free for any use),
each turned into a 16x16 Windows icon as the directory files carry them.

Run it again after changing the channel table below; the output is committed."""

import base64
import os
import struct
import sys
import zlib
from xml.sax.saxutils import escape

FLAGS = "/usr/share/flags/countries/16x11"

# (country, flag code, channel name, stream address, category): public broadcasters' own free
# live streams. Addresses change over time; the README says so.
CHANNELS = [
    ("Australia", "au", "ABC News", "https://abc-iview-mediapackagestreams-2.akamaized.net/out/v1/6e1cc6d25ec0480ea099a5399d73bc4b/index.m3u8", "News"),
    ("China", "cn", "CGTN", "https://news.cgtn.com/resource/live/english/cgtn-news.m3u8", "News"),
    ("China", "cn", "CGTN Documentary", "https://news.cgtn.com/resource/live/document/cgtn-doc.m3u8", "Documentary"),
    ("China", "cn", "CGTN Français", "https://news.cgtn.com/resource/live/french/cgtn-f.m3u8", "News"),
    ("China", "cn", "CGTN Español", "https://news.cgtn.com/resource/live/espanol/cgtn-e.m3u8", "News"),
    ("China", "cn", "CGTN Arabic", "https://news.cgtn.com/resource/live/arabic/cgtn-a.m3u8", "News"),
    ("France", "fr", "France 24 English", "https://static.france24.com/live/F24_EN_HI_HLS/live_web.m3u8", "News"),
    ("France", "fr", "France 24 Français", "https://static.france24.com/live/F24_FR_HI_HLS/live_web.m3u8", "News"),
    ("France", "fr", "France 24 Español", "https://static.france24.com/live/F24_ES_HI_HLS/live_web.m3u8", "News"),
    ("France", "fr", "France 24 Arabic", "https://static.france24.com/live/F24_AR_HI_HLS/live_web.m3u8", "News"),
    ("France", "fr", "Arte Français", "https://artesimulcast.akamaized.net/hls/live/2031003/artelive_fr/index.m3u8", "Culture"),
    ("Germany", "de", "DW English", "https://dwamdstream102.akamaized.net/hls/live/2015525/dwstream102/index.m3u8", "News"),
    ("Germany", "de", "DW Deutsch", "https://dwamdstream106.akamaized.net/hls/live/2017965/dwstream106/index.m3u8", "News"),
    ("Germany", "de", "DW Español", "https://dwamdstream104.akamaized.net/hls/live/2015530/dwstream104/index.m3u8", "News"),
    ("Germany", "de", "DW Arabic", "https://dwamdstream103.akamaized.net/hls/live/2015526/dwstream103/index.m3u8", "News"),
    ("Germany", "de", "Das Erste", "https://daserste-live.ard-mcdn.de/daserste/live/hls/de/master.m3u8", "General"),
    ("Germany", "de", "ZDF", "https://zdf-hls-15.akamaized.net/hls/live/2016498/de/high/master.m3u8", "General"),
    ("Germany", "de", "tagesschau24", "https://tagesschau.akamaized.net/hls/live/2020115/tagesschau/tagesschau_1/master.m3u8", "News"),
    ("Germany", "de", "3sat", "https://zdf-hls-18.akamaized.net/hls/live/2016501/dach/high/master.m3u8", "Culture"),
    ("Germany", "de", "Arte Deutsch", "https://artesimulcast.akamaized.net/hls/live/2030993/artelive_de/index.m3u8", "Culture"),
    ("Italy", "it", "Rai News 24", "https://mediapolis.rai.it/relinker/relinkerServlet.htm?cont=1", "News"),
    ("Japan", "jp", "NHK World-Japan", "https://nhkwlive-ojp.akamaized.net/hls/live/2003459/nhkwlive-ojp-en/index.m3u8", "News"),
    ("Portugal", "pt", "RTP 1", "https://streaming-live.rtp.pt/liverepeater/smil:rtp1HD.smil/playlist.m3u8", "General"),
    ("Portugal", "pt", "RTP 3", "https://streaming-live.rtp.pt/livetvhlsDVR/rtpnHDdvr.smil/playlist.m3u8", "News"),
    ("Qatar", "qa", "Al Jazeera English", "https://live-hls-web-aje.getaj.net/AJE/index.m3u8", "News"),
    ("Qatar", "qa", "Al Jazeera Arabic", "https://live-hls-web-aja.getaj.net/AJA/index.m3u8", "News"),
    ("Qatar", "qa", "Al Jazeera Mubasher", "https://live-hls-web-ajm.getaj.net/AJM/index.m3u8", "News"),
    ("South Korea", "kr", "Arirang TV", "https://amdlive-ch01-ctnd-com.akamaized.net/arirang_1ch/smil:arirang_1ch.smil/playlist.m3u8", "General"),
    ("South Korea", "kr", "KBS World", "https://kbsworld-ott.akamaized.net/hls/live/2002341/kbsworld/master.m3u8", "General"),
    ("Turkey", "tr", "TRT World", "https://tv-trtworld.medya.trt.com.tr/master.m3u8", "News"),
    ("Turkey", "tr", "TRT Haber", "https://tv-trthaber.medya.trt.com.tr/master.m3u8", "News"),
    ("Turkey", "tr", "TRT 1", "https://tv-trt1.medya.trt.com.tr/master.m3u8", "General"),
    ("Turkey", "tr", "TRT Belgesel", "https://tv-trtbelgesel.medya.trt.com.tr/master.m3u8", "Documentary"),
    ("Singapore", "sg", "CNA", "https://d2e1asnsl7br7b.cloudfront.net/7782e205e72f43aeb4a48ec97f66ebbe/index.m3u8", "News"),
    ("United States", "us", "Bloomberg Television", "https://www.bloomberg.com/media-manifest/streams/us.m3u8", "Others"),
]

CATEGORY_ORDER = ["News", "General", "Culture", "Documentary", "Others"]


def read_png_rgb(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (line[x] + predictor) & 255
        rows.append([tuple(line[i:i + channels]) + ((255,) if channels == 3 else ()) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def icon_from_flag(code):
    """A 16x16, 32-bit Windows icon with the 16x11 flag centred upright."""
    width, height, rows = read_png_rgb(os.path.join(FLAGS, code + ".png"))
    size, top = 16, (16 - height) // 2
    canvas = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(height):
        for x in range(min(width, size)):
            canvas[top + y][x] = rows[y][x]
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(canvas) for (r, g, b, a) in row)
    mask = b"".join(
        int("".join("1" if a == 0 else "0" for (_, _, _, a) in row), 2).to_bytes(2, "big") + b"\0\0"
        for row in reversed(canvas))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    return directory + image


def wrapped_base64(data):
    text = base64.b64encode(data).decode("ascii")
    return "\n".join(text[i:i + 76] for i in range(0, len(text), 76))


def channel_xml(name, link, element="channel"):
    return f"<{element}><name>{escape(name)}</name><link>{escape(link)}</link></{element}>"


def main(folder):
    countries = {}
    for country, code, name, link, _ in CHANNELS:
        countries.setdefault((country, code), []).append((name, link))
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<countries>"]
    for (country, code), channels in sorted(countries.items()):
        out.append(f'  <country name="{escape(country)}">')
        out.append(f"    <icon><data>\n{wrapped_base64(icon_from_flag(code))}\n    </data></icon>")
        out.extend("    " + channel_xml(name, link) for name, link in channels)
        out.append("  </country>")
    out.append("</countries>")
    write(os.path.join(folder, "countries.xml"), out)

    categories = {name: [] for name in CATEGORY_ORDER}
    for _, _, name, link, category in CHANNELS:
        categories[category].append((name, link))
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<categories>"]
    for category in CATEGORY_ORDER:
        out.append(f'  <category name="{escape(category)}">')
        out.extend("    " + channel_xml(name, link) for name, link in categories[category])
        out.append("  </category>")
    out.append("</categories>")
    write(os.path.join(folder, "categories.xml"), out)


def write(path, lines):
    with open(path, "wb") as file:
        file.write(b"\xef\xbb\xbf" + ("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data"))
