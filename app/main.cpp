/*
 * Passes the arguments to runApplication() and returns its result as the exit status.
 */
#include "app/Entry.h"

int main(int argc, char** argv) {
    return reelvista::runApplication(argc, argv);
}
