/* Prints the Fibonacci numbers below 26 as letters, A for 0, B for 1 and so on, and a
   line of as many stars as the sum of 1 to 6: recursion, a loop, calls and comparisons. */
int putchar(int c);

short fib(short n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

short sum(short n)
{
    short s = 0;
    while (n > 0) {
        s = s + n;
        n = n - 1;
    }
    return s;
}

int main(void)
{
    short n;
    for (n = 0; fib(n) < 26; n++)
        putchar('A' + fib(n));
    putchar('\n');
    for (n = sum(6); n > 0; n--)
        putchar('*');
    putchar('\n');
    return 0;
}
