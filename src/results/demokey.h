#pragma once
// The demonstration public key for result files, named by "results/public_key=demo". NOT FOR
// REAL USE: its private half is test data in this repository, so anyone can open files
// encoded with it. A real station sets results/public_key to a key made with
// `tessivolta-tool keygen`.

inline constexpr char DemonstrationPublicKeyText[] =
    "++2++E:QwSdOkRboUVMETjFX3D6VzncuUJovVE4b6TOsYG3x9v2vQvgK4FzvsZVoo+bBz93p6R13LqUzENAYjMpXUvzbbYM42Pq9ZxFuSoMGeB"
    "epOTtfCOiMN0ZpqB1AnfoVQU2zYirBPQEoep1QWvaYt5u1hTSyb-u6Le2UTtcCfYT0aE";
