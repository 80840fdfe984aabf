#!/usr/bin/env python3
"""Refuses an include from a compiler library into a library above it.

The compiler's libraries are the folders of core/compiler_core/src listed in LAYERS, the lowest
first; a library may include its own headers and those of any library below it. Tests (test/
folders) are not libraries and may include anything. Prints each upward include and exits 1 when
there is one; exits 0 otherwise.
    check_layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

LAYERS = [
    'parser/frontend', 'path', 'regset', 'setup', 'message', 'ir', 'output', 'output/object',
    'parser/edg_specific', 'optimizer', 'irgen', 'backend/backtrace', 'graph', 'backend/forest', 'backend', 'backend/codegen',
    'lower', 'target/softfloat', 'target/instr', 'target/regalloc', 'target/support', 'target/ops', 'target/actions',
    'target/grammar', 'target/asmbridge', 'target/codegen', 'driver',
]
PREFIX = 'core/compiler_core/src/'
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(folder):
    return LAYERS.index(folder) if folder in LAYERS else None


def upward_includes(root):
    src = os.path.join(root, PREFIX)
    found = []
    for folder in LAYERS:
        rank = LAYERS.index(folder)
        path = os.path.join(src, folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith(('.h', '.cpp')):
                continue
            with open(os.path.join(path, name), encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or not m.group(1).startswith(PREFIX):
                        continue
                    target = os.path.dirname(m.group(1)[len(PREFIX):])
                    target_rank = layer_of(target)
                    if target_rank is None:
                        found.append(f'{PREFIX}{folder}/{name}:{number}: includes {m.group(1)}, which is in no layer')
                    elif target_rank > rank:
                        found.append(f'{PREFIX}{folder}/{name}:{number}: {folder} includes {m.group(1)} of the higher layer {target}')
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    problems = upward_includes(root)
    for p in problems:
        print(p)
    src = os.path.join(root, PREFIX)
    unlisted = [d for d in sorted(os.listdir(src)) if os.path.isdir(os.path.join(src, d))
                and not any(l == d or l.startswith(d + '/') for l in LAYERS)]
    for d in unlisted:
        print(f'{PREFIX}{d}: a folder of the compiler in no layer')
    return 1 if problems or unlisted else 0


if __name__ == '__main__':
    sys.exit(main())
