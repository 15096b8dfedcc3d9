#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpus (fuzz/corpus/seed-*).

Each seed is a host state in the input layout that HostInput.h documents.
Run from anywhere: python3 fuzz/make_seeds.py
"""
import pathlib

# Indices of the built-in pool strings (HostInput.cpp).
EMPTY, MFX, MFX_UPPER, MF, MFXX, NVENC, NVDEC, AMF, AMF_UPPER, D, E, D_SPACE, MFX_NL, M_NUL_X, FF_FE = range(15)
BUILT_IN = 15
USUAL_NAMES = [MFX, NVENC, NVDEC, AMF]  # accelerators 1, 0, 4, 3

HOST, BAD_ALLOC, OPAQUE, HOST_EMPTY = range(4)


def seed(fault=0, kind=HOST, null_factory=False, null_encoder=False, null_decoder=False,
         pool=(), names=USUAL_NAMES, decoder_impls=(), encoder_impls=(), decoders=(),
         encoders=(), decoder_refusals=(), encoder_refusals=(), before=(), message=MFX):
    flags = null_factory | null_encoder << 1 | null_decoder << 2 | kind << 3
    out = bytearray([flags, fault & 0xFF, fault >> 8, len(pool)])
    for text in pool:
        out += bytes([len(text)]) + text
    out += bytes(names)
    for impls in (decoder_impls, encoder_impls):
        out += bytes([len(impls), *impls])
    for lists in (decoders, encoders):
        out.append(len(lists))
        for name, entries in lists:
            out += bytes([name, len(entries), *entries])
    for refusals in (decoder_refusals, encoder_refusals):
        out.append(len(refusals))
        for entry, name in refusals:
            out += bytes([entry, name])
    out.append(len(before))
    for key, value in before:
        out += bytes([key, value])
    out.append(message)
    return bytes(out)


def equipped(**extra):
    """A decoder "d" and an encoder "e" for every accelerator, listed on the decoder side."""
    state = dict(decoder_impls=USUAL_NAMES,
                 decoders=[(n, [D]) for n in USUAL_NAMES],
                 encoders=[(n, [E]) for n in USUAL_NAMES])
    state.update(extra)
    return seed(**state)


SEEDS = {
    "empty": b"",
    "no-entries": seed(),
    "equipped": equipped(),
    "equipped-refused": equipped(decoder_refusals=[(D, MFX), (D, NVENC)],
                                 encoder_refusals=[(E, MFX), (E, AMF)]),
    "listed-on-encoder-side": equipped(decoder_impls=[MFX_UPPER, MF], encoder_impls=USUAL_NAMES),
    "names-in-other-spellings": equipped(decoder_impls=[MFX_UPPER, MF, MFXX, MFX_NL, AMF_UPPER]),
    "null-factory": equipped(null_factory=True),
    "null-policies": equipped(null_encoder=True, null_decoder=True,
                              decoder_refusals=[(D, MFX)], encoder_refusals=[(E, MFX)]),
    "null-decoder-policy": equipped(null_decoder=True, encoder_refusals=[(E, NVDEC)]),
    "duplicates": equipped(decoders=[(MFX, [D, D, E])], encoders=[(MFX, [D])],
                           decoder_impls=[MFX, MFX], names=[MFX, MFX, NVDEC, NVDEC]),
    "empty-and-odd-names": equipped(names=[EMPTY, M_NUL_X, FF_FE, BUILT_IN + 1],
                                    pool=[b"\x00\x01", b"\xc3\x28 not utf-8"],
                                    decoder_impls=[EMPTY, M_NUL_X, BUILT_IN],
                                    decoders=[(EMPTY, [D_SPACE]), (FF_FE, [BUILT_IN + 1])],
                                    encoders=[(M_NUL_X, [E])]),
    "map-already-filled": equipped(before=[(3, MFX), (5, EMPTY), (8, D), (BUILT_IN + 8, E)]),
}
# One failure of each kind early, in the middle and late in the call.
for position in (1, 7, 30, 48, 60, 75, 90):
    for kind in (HOST, BAD_ALLOC, OPAQUE, HOST_EMPTY):
        SEEDS[f"fault-{position}-{kind}"] = equipped(fault=position, kind=kind,
                                                     decoder_refusals=[(D, AMF)])

corpus = pathlib.Path(__file__).resolve().parent / "corpus"
corpus.mkdir(exist_ok=True)
for name, data in SEEDS.items():
    (corpus / f"seed-{name}").write_bytes(data)
print(f"wrote {len(SEEDS)} seeds to {corpus}")
