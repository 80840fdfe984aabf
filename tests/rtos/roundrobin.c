/* A small round-robin scheduler for the SAM8, as the debugger's RTOS-awareness tests run it:
   two tasks, each a step the scheduler runs in turn, with the state an ORTI file describes —
   the running task, each task's state and priority, and how often it has run. The tasks print
   through putchar, so that a run can be followed on the console. */
int putchar(int c);

#define NO_TASK 0
#define BLINK 1
#define PRINT 2

#define SUSPENDED 0
#define READY 1
#define RUNNING 2

unsigned char os_running;
unsigned char task_state[2];
unsigned char task_prio[2];
unsigned int task_runs[2];

void blink_step(void) {
    putchar('b');
    task_runs[0]++;
}

void print_step(void) {
    putchar('p');
    task_runs[1]++;
}

void schedule(unsigned char task) {
    task_state[task - 1] = RUNNING;
    os_running = task;
    if (task == BLINK)
        blink_step();
    else
        print_step();
    os_running = NO_TASK;
    task_state[task - 1] = READY;
}

int main(void) {
    unsigned char round;
    task_prio[0] = 3;
    task_prio[1] = 5;
    task_state[0] = READY;
    task_state[1] = READY;
    for (round = 0; round < 3; round++) {
        schedule(BLINK);
        schedule(PRINT);
    }
    putchar('\n');
    return 0;
}
