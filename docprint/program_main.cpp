// LSTOUT: placeholder until it lands.
int main() { return 0; }
