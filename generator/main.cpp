#include "generator.h"
#include "session.h"

int main() {
    pc::start_program("vornex");
    return pc::end_program(vx::gen::vornex_main());
}
