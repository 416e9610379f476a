// Times .NET's BinaryFormatter on a LevelData of N levels: prints the mean microseconds
// of one save and of one load, for the progress benchmark to compare against ours.
//   LevelDataTiming LEVELS ROUNDS
using System;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class LevelData {
  public int[] Stars;
  public int highScore;
  public bool[] Levels;
  public bool IsGameStartedFirstTime;
}

static class LevelDataTiming {
  static int Main(string[] args) {
    int levels = int.Parse(args[0]);
    int rounds = int.Parse(args[1]);
    var data = new LevelData { Stars = new int[levels], Levels = new bool[levels] };
    for (int i = 0; i < levels; ++i) {
      data.Stars[i] = i % 4;
      data.Levels[i] = i % 3 != 0;
    }
    var formatter = new BinaryFormatter();
    byte[] bytes = null;
    // Warm up the JIT before timing.
    for (int i = 0; i < 3; ++i) {
      var ms = new MemoryStream();
      formatter.Serialize(ms, data);
      bytes = ms.ToArray();
      formatter.Deserialize(new MemoryStream(bytes));
    }
    var save = Stopwatch.StartNew();
    for (int i = 0; i < rounds; ++i) {
      var ms = new MemoryStream();
      formatter.Serialize(ms, data);
      bytes = ms.ToArray();
    }
    save.Stop();
    var load = Stopwatch.StartNew();
    for (int i = 0; i < rounds; ++i) formatter.Deserialize(new MemoryStream(bytes));
    load.Stop();
    Console.WriteLine("{0} {1} {2}", save.Elapsed.TotalMilliseconds * 1000.0 / rounds,
                      load.Elapsed.TotalMilliseconds * 1000.0 / rounds, bytes.Length);
    return 0;
  }
}
