// The companion the status panel starts each time it opens. On Linux there is nothing for it to
// do: the panel itself tracks whether it is open, so it ends at once with success.

int main()
{
    return 0;
}
