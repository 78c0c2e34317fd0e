// Linked with every object of one floor's library and nothing above it: the
// link fails when a file of the floor calls a floor above its own.
int main()
{
    return 0;
}
