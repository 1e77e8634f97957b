// A termination tool that is always denied: it ends nothing and says so with status 1.
int main() {
    return 1;
}
