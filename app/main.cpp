#include <cstdio>

int main()
{
    std::puts("Kastelvorn 1.0: the main window is not built yet.");
    return 0;
}
