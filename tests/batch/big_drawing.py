#!/usr/bin/env python3
"""Writes big.dxf in the working folder: 150,000 lines as a small R12 file, large enough that a
save of it takes long enough to be killed in the middle."""
with open("big.dxf", "w") as f:
    f.write("0\nSECTION\n2\nENTITIES\n")
    for i in range(150000):
        f.write(f"0\nLINE\n8\n0\n10\n{i % 1000}\n20\n{i // 1000}\n30\n0\n11\n{i % 1000 + 5}\n21\n{i // 1000 + 3}\n31\n0\n")
    f.write("0\nENDSEC\n0\nEOF\n")
