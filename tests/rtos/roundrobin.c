/* A small preemptive scheduler for the SAM8, as the debugger's RTOS-awareness tests run it:
   two tasks on one stack, each a step that runs to its end, with the state an ORTI file
   describes — the running task, each task's state and priority, and how often it has run.
   The scheduler runs blink in rounds; blink's work makes print ready, and print, of the higher
   priority, preempts it there and runs its own step before blink goes on. Both tasks do their
   work in one function, so a breakpoint in it is reached by either. The tasks print through
   putchar, so that a run can be followed on the console. */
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

void schedule(unsigned char task);

/* The work of either task: its letter, then (blink only) print preempts it, then the run is
   counted. */
void task_work(unsigned char task, int letter) {
    putchar(letter);
    if (task == BLINK) {
        schedule(PRINT);
    }
    task_runs[task - 1]++;
}

void blink_step(void) { task_work(BLINK, 'b'); }

void print_step(void) { task_work(PRINT, 'p'); }

/* Runs a task's step; a task that preempts another runs on top of it, and the preempted one
   goes on when the step has ended. */
void schedule(unsigned char task) {
    unsigned char preempted = os_running;
    if (preempted != NO_TASK) task_state[preempted - 1] = READY;
    task_state[task - 1] = RUNNING;
    os_running = task;
    if (task == BLINK)
        blink_step();
    else
        print_step();
    task_state[task - 1] = READY;
    os_running = preempted;
    if (preempted != NO_TASK) task_state[preempted - 1] = RUNNING;
}

int main(void) {
    unsigned char round;
    task_prio[0] = 3;
    task_prio[1] = 5;
    task_state[0] = READY;
    task_state[1] = READY;
    for (round = 0; round < 3; round++) schedule(BLINK);
    putchar('\n');
    return 0;
}
