// A library that the stand-in engine links, as the real one links Qt's: it lies only in data\ beside the
// engine, so the engine loads only when its own folder is searched for what it needs.
extern "C" __declspec(dllexport) int pelomar_engine_dependency(void)
{
    return 1;
}
