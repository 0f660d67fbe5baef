// Tests may connect bare lambdas: they are not screens.
void t() { QObject::connect(a, &A::s, b, [] {}); }
