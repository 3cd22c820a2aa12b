#include "AppStartup.h"

int main(int argc, char** argv) { return ivelo::runApplication(argc, argv); }
