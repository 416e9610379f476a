// Times .NET's BinaryFormatter on a LevelData of N levels: prints the microseconds of one save
// and of one load (each the median over BATCHES batches of the mean of ROUNDS), then the file's
// size, for the progress benchmark to compare against ours.
//   LevelDataTiming LEVELS ROUNDS [BATCHES]
using System;
using System.Collections.Generic;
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
  static double Median(List<double> values) {
    values.Sort();
    int n = values.Count;
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  static int Main(string[] args) {
    int levels = int.Parse(args[0]);
    int rounds = int.Parse(args[1]);
    int batches = args.Length > 2 ? int.Parse(args[2]) : 1;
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
    // Each phase starts on a collected heap, so the loads pay for their own garbage only.
    var saves = new List<double>();
    GC.Collect();
    GC.WaitForPendingFinalizers();
    for (int b = 0; b < batches; ++b) {
      var save = Stopwatch.StartNew();
      for (int i = 0; i < rounds; ++i) {
        var ms = new MemoryStream();
        formatter.Serialize(ms, data);
        bytes = ms.ToArray();
      }
      save.Stop();
      saves.Add(save.Elapsed.TotalMilliseconds * 1000.0 / rounds);
    }
    var loads = new List<double>();
    GC.Collect();
    GC.WaitForPendingFinalizers();
    for (int b = 0; b < batches; ++b) {
      var load = Stopwatch.StartNew();
      for (int i = 0; i < rounds; ++i) formatter.Deserialize(new MemoryStream(bytes));
      load.Stop();
      loads.Add(load.Elapsed.TotalMilliseconds * 1000.0 / rounds);
    }
    Console.WriteLine("{0} {1} {2}", Median(saves), Median(loads), bytes.Length);
    return 0;
  }
}
