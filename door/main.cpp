#include "door/door_flow.h"

int main(int argc, char** argv) {
  return door::RunDoor(argc, argv);
}
