// The free space of the folder value, for the life of the view.

import { useEffect, useRef, useState } from 'react';
import { freeSpace as askFreeSpace } from '../bridge/commands';
import { freeSpaceCheck, type FreeSpace, type FreeSpaceCheck } from './free_space';

export function useFreeSpace(folder: string): FreeSpace {
  const [free, setFree] = useState<FreeSpace>(null);
  const check = useRef<FreeSpaceCheck | null>(null);
  useEffect(() => {
    const made = freeSpaceCheck((path) => askFreeSpace(path), setFree);
    check.current = made;
    return () => {
      made.dispose();
      check.current = null;
    };
  }, []);
  useEffect(() => check.current?.change(folder), [folder]);
  return free;
}
