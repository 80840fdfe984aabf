/* Runs an AVR program under simavr until it sleeps with interrupts off, and prints the seconds
 * the run took (the loading is not timed). */
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <stdio.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: avrloop FILE.elf\n");
        return 2;
    }
    elf_firmware_t firmware = {{0}};
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "avrloop: cannot read %s\n", argv[1]);
        return 2;
    }
    avr_t* avr = avr_make_mcu_by_name("atmega128");
    if (!avr) return 2;
    avr_init(avr);
    avr_load_firmware(avr, &firmware);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int state = cpu_Running;
    while (state != cpu_Done && state != cpu_Crashed) state = avr_run(avr);
    clock_gettime(CLOCK_MONOTONIC, &end);
    printf("RESULT %.6f\n", (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
    return state == cpu_Done ? 0 : 1;
}
