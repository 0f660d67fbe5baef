// The host application: connects to the ERP database, loads a module and
// opens its screens.
int main() { return 0; }
