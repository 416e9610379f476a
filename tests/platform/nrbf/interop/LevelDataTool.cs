// Writes and reads LevelData.dat with .NET's own BinaryFormatter, so the tests can
// check our files against a real serializer in both directions.
//
//   LevelDataTool write FILE STARS SCORE LEVELS FIRST [untyped]
//   LevelDataTool read FILE
//
// Lists are "null", "[]" or "[1,2,3]" / "[true,false]"; FIRST is true or false.
// "untyped" leaves member types out of the stream (ClassWithMembers records).
// read prints one line: STARS SCORE LEVELS FIRST in the same notation.
using System;
using System.IO;
using System.Linq;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class LevelData {
  public int[] Stars;
  public int highScore;
  public bool[] Levels;
  public bool IsGameStartedFirstTime;
}

// Files from another writer name another assembly; LevelData is ours whatever it says.
sealed class AnyAssemblyBinder : SerializationBinder {
  public override Type BindToType(string assemblyName, string typeName) {
    if (typeName == "LevelData") return typeof(LevelData);
    return Type.GetType(typeName + ", " + assemblyName);
  }
}

static class LevelDataTool {
  static string Format<T>(T[] list, Func<T, string> item) {
    if (list == null) return "null";
    return "[" + string.Join(",", list.Select(item)) + "]";
  }

  static T[] Parse<T>(string text, Func<string, T> item) {
    if (text == "null") return null;
    string inner = text.Trim('[', ']');
    if (inner.Length == 0) return new T[0];
    return inner.Split(',').Select(item).ToArray();
  }

  static int Main(string[] args) {
    try {
      if (args.Length >= 6 && args[0] == "write") {
        var data = new LevelData {
          Stars = Parse(args[2], int.Parse),
          highScore = int.Parse(args[3]),
          Levels = Parse(args[4], bool.Parse),
          IsGameStartedFirstTime = bool.Parse(args[5]),
        };
        var formatter = new BinaryFormatter();
        if (args.Length > 6 && args[6] == "untyped") formatter.TypeFormat = FormatterTypeStyle.TypesWhenNeeded;
        using (var file = File.Create(args[1])) formatter.Serialize(file, data);
        return 0;
      }
      if (args.Length == 2 && args[0] == "read") {
        var formatter = new BinaryFormatter { Binder = new AnyAssemblyBinder() };
        LevelData data;
        using (var file = File.OpenRead(args[1])) data = (LevelData)formatter.Deserialize(file);
        Console.WriteLine("{0} {1} {2} {3}", Format(data.Stars, s => s.ToString()), data.highScore,
                          Format(data.Levels, b => b ? "true" : "false"),
                          data.IsGameStartedFirstTime ? "true" : "false");
        return 0;
      }
      Console.Error.WriteLine("usage: LevelDataTool write FILE STARS SCORE LEVELS FIRST [untyped] | read FILE");
      return 2;
    } catch (Exception e) {
      Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
      return 1;
    }
  }
}
