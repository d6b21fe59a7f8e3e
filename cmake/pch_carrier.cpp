// The target that carries a precompiled header for the targets that share it; nothing runs or links it.
int main() { return 0; }
