#!/usr/bin/env python3
"""Writes a project of COUNT assembly sources for the engine benchmark.

    gen_project.py COUNT FOLDER

Each source m<i>.s18 includes one of 50 shared files inc/h<k>.inc and defines one public
routine; main.s18 holds main, and the start-up code of the tool kit is a member too. The member list is printed, one
file name a line, for the project file.
"""
import os
import sys

INCLUDES = 50


def main() -> int:
    count = int(sys.argv[1])
    folder = sys.argv[2]
    os.makedirs(os.path.join(folder, "inc"), exist_ok=True)
    for k in range(INCLUDES):
        with open(os.path.join(folder, "inc", f"h{k}.inc"), "w") as out:
            out.write(f"VALUE{k}  EQU     {k + 1}\n")
    for i in range(count):
        k = i % INCLUDES
        with open(os.path.join(folder, f"m{i}.s18"), "w") as out:
            out.write(f"        NAME    m{i}\n"
                      f"        PUBLIC  f{i}\n"
                      f"$inc/h{k}.inc\n"
                      f"        RSEG    CODE\n"
                      f"f{i}:     LD      R15,#VALUE{k}\n"
                      f"        ADD     R15,#{i % 200}\n"
                      f"        RET\n"
                      f"        END\n")
        print(f"m{i}.s18")
    with open(os.path.join(folder, "main.s18"), "w") as out:
        out.write("        NAME    main\n        PUBLIC  main\n        RSEG    CODE\nmain:   RET\n        END\n")
    print("main.s18")
    return 0


if __name__ == "__main__":
    sys.exit(main())
