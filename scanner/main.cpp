#include "scanner.h"
#include "session.h"

int main() {
    pc::start_program("gleantor");
    return pc::end_program(vx::scan::gleantor_main());
}
