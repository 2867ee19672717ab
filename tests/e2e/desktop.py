"""What the end-to-end tests give the program they start, as a desktop would."""
import os
import subprocess


def system_data_without_games(folder):
    """A folder to stand for the system's data folders (XDG_DATA_DIRS): no
    games there, but the toolkit's icons and the types of files, which GTK
    reads from there too (a sortable table's header needs an icon, and
    without one GTK ends the program)."""
    xdg = os.path.join(folder, "xdg")
    os.makedirs(xdg)
    for shared in ("icons", "mime"):
        os.symlink(os.path.join("/usr/share", shared), os.path.join(xdg, shared))
    return xdg


def places_only_in(folder, env):
    """env for a program whose Find games looks only in places made up
    under folder: the home (folder/home), a system data folder without games,
    and the system's own IWAD folders (CORVANE_SYSTEM_ROOT), whatever this
    machine has installed (Debian's freedoom puts its IWADs in
    /usr/share/games/doom)."""
    env = {k: v for k, v in env.items() if k not in ("XDG_DATA_HOME", "DOOMWADDIR", "DOOMWADPATH")}
    env.update(HOME=os.path.join(folder, "home"), XDG_DATA_DIRS=system_data_without_games(folder),
               CORVANE_SYSTEM_ROOT=os.path.join(folder, "system"))
    return env


def wait_for_end(proc, timeout=15):
    """Waits for the program to end, and ends it when it doesn't."""
    try:
        proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
